#pragma once
// Windows. CWindowWnd is a target of the UI thread's message loop and, when a display is open,
// an SDL window (borderless: the skin draws its own title bar, which drags the window). Without
// a display a window still exists, lays out, takes messages and renders to PNG, so tests and
// --screenshot need no display at all.
//
// WindowImplBase is what the program's windows derive from: it builds the skin file into its
// paint manager and hands messages to HandleCustomMessage, notifications to Notify.

#include <memory>
#include <string>

#include "ui/ui_builder.h"
#include "ui/ui_manager.h"

struct SDL_Window;

namespace vantor::ui {

class CWindowWnd : public IPaintTarget {
 public:
  CWindowWnd();
  ~CWindowWnd() override;
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  // Opens the display (SDL video; offscreen when there is none) and makes SDL's event wait the
  // idle wait of the toolkit's message loop (so call ShutdownDisplay before that loop goes).
  // False when SDL cannot start: windows then stay headless.
  static bool InitDisplay();
  static void ShutdownDisplay();
  static bool HasDisplay();
  // Screen size used to centre windows (the primary display, or 1920 x 1080 headless).
  static RECT GetScreenRect();
  static CWindowWnd* FromHandle(WindowHandle hWnd);
  // An open window of this process by class name and/or title (either may be null).
  static CWindowWnd* FindWindow(const char* className, const char* title);

  WindowHandle GetHWND() const { return m_hWnd; }
  const char* GetClassName() const { return GetWindowClassName(); }
  operator WindowHandle() const { return m_hWnd; }  // NOLINT: used where a handle is expected

  // owner: the window that owns this one (kNoWindow for none); sizes CW_USEDEFAULT take the
  // layout's size. WS_VISIBLE shows it at once.
  bool Create(WindowHandle owner, const char* name, uint32_t style, uint32_t exStyle, int x = CW_USEDEFAULT,
              int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT);
  void ShowWindow(bool show = true, bool takeFocus = true);
  // Shows the window and runs a nested loop until it closes; the owner takes no input
  // meanwhile. Returns the code given to Close (0 when the window went another way, and 0 when
  // the quit message ended the loop first).
  unsigned ShowModal();
  // Closes with a code (posted, as the platform's close).
  void Close(unsigned ret = IDOK);
  void CenterWindow();
  void SetIcon(unsigned resourceId) { (void)resourceId; }
  void SetTitle(const char* title);
  const CDuiString& GetTitle() const { return m_sTitle; }

  LResult SendMessage(uint32_t uMsg, WParam wParam = 0, LParam lParam = 0);
  bool PostMessage(uint32_t uMsg, WParam wParam = 0, LParam lParam = 0);
  // Window timers: WM_TIMER with wParam = id through the message loop. Ids from 0x10000 up
  // belong to the toolkit (control timers); the program's own stay below.
  bool SetTimer(uintptr_t id, unsigned elapseMs);
  bool KillTimer(uintptr_t id);

  void ResizeClient(int cx, int cy);
  void MoveWindow(int x, int y);
  // Above other windows (or not), and raised in front once.
  void SetTopMost(bool topMost);
  void BringToFront();
  // Screen rectangle of the window (its client area: there is no frame).
  RECT GetWindowRect() const { return m_rcWindow; }
  bool IsWindowVisible() const { return m_bVisible; }
  bool IsIconic() const { return m_bMinimized; }
  bool IsZoomed() const { return m_bMaximized; }
  void EnableWindow(bool enable);
  bool IsWindowEnabled() const { return m_bEnabled; }
  WindowHandle GetOwner() const { return m_hOwner; }
  void DestroyWindow();

  // Called by the paint manager when its DPI changes: the window grows or shrinks with it.
  void OnDpiChanged(int oldDpi, int newDpi);

  // The SDL window, null before Create and after it is destroyed.
  SDL_Window* GetSdlWindow() const { return m_pSdl; }
  // IPaintTarget.
  cairo_surface_t* BeginPaint() override;
  void EndPaint(cairo_surface_t* surface, std::span<const RECT> parts) override;
  bool IsShown() const override { return m_bVisible && !m_bMinimized; }
  void SetCursorShape(Cursor cursor) override;
  void SetTextInput(bool active, const RECT& caret) override;

  virtual CPaintManagerUI* GetPaintManager() { return nullptr; }
  // True while ShowModal runs for this window.
  bool IsModal() const { return m_modal != nullptr; }

 protected:
  virtual const char* GetWindowClassName() const = 0;
  // The window's message procedure; the base does what the platform's default would.
  virtual LResult HandleMessage(uint32_t uMsg, WParam wParam, LParam lParam);
  // The window is gone (its handle no longer valid); a window may delete itself here.
  virtual void OnFinalMessage(WindowHandle hWnd) { (void)hWnd; }

 private:
  friend struct SdlHost;
  struct ModalState;

  WindowHandle m_hWnd = kNoWindow;
  WindowHandle m_hOwner = kNoWindow;
  SDL_Window* m_pSdl = nullptr;
  uint32_t m_sdlId = 0;
  CDuiString m_sTitle;
  uint32_t m_dwStyle = 0;
  RECT m_rcWindow;
  bool m_bVisible = false;
  bool m_bMinimized = false;
  bool m_bMaximized = false;
  bool m_bEnabled = true;
  unsigned m_nCloseCode = 0;
  std::shared_ptr<ModalState> m_modal;
  cairo_surface_t* m_pBackBuffer = nullptr;
};

class WindowImplBase : public CWindowWnd, public INotifyUI, public IMessageFilterUI, public IDialogBuilderCallback {
 public:
  WindowImplBase();
  ~WindowImplBase() override;

  virtual void InitWindow() {}
  void Notify(TNotifyUI& msg) override;
  CPaintManagerUI* GetPaintManager() override { return &m_pm; }
  CControlUI* CreateControl(const char* pstrClass) override;

 protected:
  // The skin folder (under the program folder) when the resource path is not yet set.
  virtual CDuiString GetSkinFolder() { return CDuiString(); }
  // The layout: a file of the skin folder or a resource name of res.xml.
  virtual CDuiString GetSkinFile() = 0;
  const char* GetWindowClassName() const override = 0;

  // Enter activates the layout's default button ("defaultbutton" of <Window>); Escape closes a
  // modal window with 0. Returns non-zero when it acted.
  virtual LResult ResponseDefaultKeyEvent(WParam wParam);
  virtual LResult OnCreate(uint32_t uMsg, WParam wParam, LParam lParam, bool& bHandled);
  virtual LResult OnClose(uint32_t uMsg, WParam wParam, LParam lParam, bool& bHandled);
  virtual LResult OnDestroy(uint32_t uMsg, WParam wParam, LParam lParam, bool& bHandled);
  virtual LResult OnSize(uint32_t uMsg, WParam wParam, LParam lParam, bool& bHandled);
  virtual LResult OnSysCommand(uint32_t uMsg, WParam wParam, LParam lParam, bool& bHandled);
  virtual LResult HandleCustomMessage(uint32_t uMsg, WParam wParam, LParam lParam, bool& bHandled);
  LResult MessageHandler(uint32_t uMsg, WParam wParam, LParam lParam, bool& bHandled) override;
  LResult HandleMessage(uint32_t uMsg, WParam wParam, LParam lParam) override;
  void OnFinalMessage(WindowHandle hWnd) override;

  CPaintManagerUI m_pm;
};

}  // namespace vantor::ui
