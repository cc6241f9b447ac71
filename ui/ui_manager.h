#pragma once
// CPaintManagerUI: one per window (or per headless control tree). It owns nothing of the tree
// but knows it: names, focus, pointer capture, timers, option groups, fonts, DPI, overlays
// (drop-downs and menus drawn inside the window), layout and painting. It turns window
// messages (from SDL, or sent by tests) into control events.

#include <cairo.h>
#include <pango/pango.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <span>
#include <vector>

#include "base/message_loop.h"
#include "ui/ui_control.h"
#include "ui/ui_defs.h"
#include "ui/ui_render.h"

namespace vantor::ui {

class CWindowWnd;

// Adds rc to the parts of a window waiting to be painted. Parts that overlap, or lie so close
// that one paint of their bounds costs about what two would, become one; beyond kMaxDirtyParts
// everything becomes one part, since each part repaints the whole tree under it.
inline constexpr size_t kMaxDirtyParts = 8;
void AddDirtyPart(std::vector<RECT>& parts, RECT rc);

// Asks how a window puts its pixels on the screen; CWindowWnd implements it for SDL windows.
class IPaintTarget {
 public:
  virtual ~IPaintTarget() = default;
  // A surface of the client size to paint into, or nullptr when nothing is shown.
  virtual cairo_surface_t* BeginPaint() = 0;
  // Shows the painted parts.
  virtual void EndPaint(cairo_surface_t* surface, std::span<const RECT> parts) = 0;
  virtual bool IsShown() const = 0;
  virtual void SetCursorShape(Cursor cursor) { (void)cursor; }
  // Text input (and the input method's place) for a focused edit; inactive: it ends.
  virtual void SetTextInput(bool active, const RECT& caret) {
    (void)active;
    (void)caret;
  }
};

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // Binds the manager to a window handle of the message loop (kNoWindow: headless tree).
  void Init(WindowHandle hWnd, CWindowWnd* window = nullptr, IPaintTarget* target = nullptr);
  WindowHandle GetPaintWindow() const { return m_hWnd; }
  CWindowWnd* GetWindow() const { return m_pWindow; }

  // Folders: the program folder and the skin folder that relative files are read from.
  static void SetInstancePath(const char* path);
  static const CDuiString& GetInstancePath();
  static void SetResourcePath(const char* path);
  static const CDuiString& GetResourcePath();
  static void SetResourceType(int type) { (void)type; }  // only plain files exist here
  // A file of the skin: absolute paths as they are, others under the resource path; '\' as '/'.
  static std::string ResolvePath(const char* file);

  // The UI thread's message loop (the process default one unless set).
  static void SetMessageLoop(vantor::MessageLoop* loop);
  static vantor::MessageLoop& GetLoop();
  // Runs the loop until the quit message; returns its code.
  static int MessageLoop();

  // Client area (device pixels) and the window's settings from its layout.
  SIZE GetClientSize() const { return m_szClient; }
  void SetClientSize(SIZE size);
  SIZE GetInitSize() const;  // scaled
  void SetInitSize(int cx, int cy);
  RECT GetCaptionRect() const;  // scaled
  void SetCaptionRect(RECT rc) { m_rcCaption = rc; }
  SIZE GetMinInfo() const;
  void SetMinInfo(int cx, int cy) { m_szMinWindow = {cx, cy}; }
  SIZE GetMaxInfo() const;
  void SetMaxInfo(int cx, int cy) { m_szMaxWindow = {cx, cy}; }
  RECT GetSizeBox() const { return m_rcSizeBox; }
  void SetSizeBox(RECT rc) { m_rcSizeBox = rc; }
  // Window-level attributes of a layout's <Window> element.
  void SetWindowAttribute(const char* name, const char* value);
  uint32_t GetDefaultFontColor() const { return m_dwDefaultFontColor; }
  void SetDefaultFontColor(uint32_t argb) { m_dwDefaultFontColor = argb; }
  uint32_t GetDefaultDisabledColor() const { return m_dwDefaultDisabledColor; }
  void SetDefaultDisabledColor(uint32_t argb) { m_dwDefaultDisabledColor = argb; }
  uint32_t GetDefaultSelectedBkColor() const { return m_dwDefaultSelectedBkColor; }
  const CDuiString& GetDefaultButtonName() const { return m_sDefaultButton; }

  // DPI: 48 to 192 (96 = 1.0). Changing it rescales fonts and layout and the window's size.
  int GetDPI() const { return m_nDPI; }
  bool SetDPI(int dpi);
  static void SetAllDPI(int dpi);
  double GetScale() const { return m_nDPI / 96.0; }
  // Changes whenever what sizes come out of a layout may change without the controls being told
  // (the DPI, the fonts): a control laid out under an older generation must be laid out again.
  uint64_t GetLayoutGeneration() const { return m_nLayoutGeneration; }
  int Scale(int value) const;
  void ResetDPIAssets();

  // The control tree.
  bool AttachDialog(CControlUI* root);
  CControlUI* GetRoot() const { return m_pRoot; }
  bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
  void ReapObjects(CControlUI* control);
  void NameChanged(CControlUI* control, const CDuiString& oldName);
  // By name, ignoring case; the first control added under that name.
  CControlUI* FindControl(const char* name) const;
  // The control under a point (device pixels), overlays first.
  CControlUI* FindControl(POINT pt) const;
  CControlUI* FindSubControlByPoint(CControlUI* parent, POINT pt) const;
  CControlUI* FindSubControlByName(CControlUI* parent, const char* name) const;
  CControlUI* FindSubControlByClass(CControlUI* parent, const char* className, int index = 0);
  std::vector<CControlUI*> FindSubControlsByClass(CControlUI* parent, const char* className);
  static std::vector<CPaintManagerUI*> GetPaintManagers();

  // Focus.
  CControlUI* GetFocus() const { return m_pFocus; }
  void SetFocus(CControlUI* control);
  bool SetNextTabControl(bool forward = true);
  CControlUI* GetEventHover() const { return m_pEventHover; }
  CControlUI* GetEventClick() const { return m_pEventClick; }
  POINT GetMousePos() const { return m_ptLastMouse; }
  // While false the window takes no pointer or key input (its modal child is open).
  void SetInputEnabled(bool enabled);
  bool IsInputEnabled() const { return m_bInputEnabled; }
  // A focused edit asks for text input (SDL's) at its caret.
  void SetTextInput(bool active, const RECT& caret) {
    if (m_pPaintTarget) m_pPaintTarget->SetTextInput(active, caret);
  }
  // Modifier keys as last seen (key messages and mouse key states).
  bool IsKeyDown(uint32_t vk) const;

  // Repainting and layout.
  void Invalidate();
  void Invalidate(const RECT& rc);
  // Asks for control to be repainted alone over its kept backdrop (CControlUI::InvalidateOwnLook).
  void InvalidateOwnLook(CControlUI* control);
  void NeedUpdate();
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  // Lays out whatever asked for it, now.
  void UpdateLayout();
  // Paints the part rcPaint of the window (tree, overlays, tool tip) into cr.
  void PaintTo(cairo_t* cr, const RECT& rcPaint);
  // Renders the whole client area to a PNG file; works with or without a display.
  bool RenderToPng(const char* path);
  cairo_surface_t* RenderToSurface();
  // Painting happens once the queue is idle; this does it now (tests, screenshots).
  void PaintNow();
  // How many times the window was painted (for tests of "repaint only what changed").
  uint64_t GetPaintCount() const { return m_nPaintCount; }
  // The bounds of the last paint, and the separate parts it painted.
  RECT GetLastPaintRect() const { return m_rcLastPaint; }
  const std::vector<RECT>& GetLastPaintParts() const { return m_lastPaintParts; }

  // Notifications and message filters.
  bool AddNotifier(INotifyUI* notifier);
  bool RemoveNotifier(INotifyUI* notifier);
  void SendNotify(TNotifyUI& msg, bool async = false);
  void SendNotify(CControlUI* control, const char* type, WParam wParam = 0, LParam lParam = 0, bool async = false);
  bool AddPreMessageFilter(IMessageFilterUI* filter);
  bool RemovePreMessageFilter(IMessageFilterUI* filter);
  bool AddMessageFilter(IMessageFilterUI* filter);
  bool RemoveMessageFilter(IMessageFilterUI* filter);

  // Control timers: WM_TIMER through the message loop, delivered as UIEVENT_TIMER with wParam
  // = id. Any thread may set or kill them.
  bool SetTimer(CControlUI* control, uintptr_t id, unsigned elapseMs);
  bool KillTimer(CControlUI* control, uintptr_t id);
  void KillTimer(CControlUI* control);
  bool HasTimer(CControlUI* control, uintptr_t id) const;
  void RemoveAllTimers();

  // Option groups.
  bool AddOptionGroup(const char* group, CControlUI* control);
  const std::vector<CControlUI*>* GetOptionGroup(const char* group) const;
  void RemoveOptionGroup(const char* group, CControlUI* control);
  void RemoveAllOptionGroups();

  // Fonts: ids with face, size (pixels at 96 DPI) and style; -1 or an unknown id is the
  // default font. Shared fonts belong to every window; a window's own ones come first.
  void AddFont(int id, const char* face, int size, bool bold, bool underline, bool italic, bool shared = false);
  void SetDefaultFont(const char* face, int size, bool bold, bool underline, bool italic, bool shared = false);
  void RemoveAllFonts(bool shared = false);
  static void RemoveAllSharedFonts();
  const TFontInfo* GetFontInfo(int id) const;
  const PangoFontDescription* GetFontDesc(int id);
  bool IsFontUnderline(int id) const;

  // Pictures, cached for the process. nullptr when the file is missing or not a PNG.
  static const TImageInfo* GetImageEx(const char* file, uint32_t mask = 0, bool hasMask = false);
  static void RemoveAllImages();
  // Drops the file's decoded picture (every mask) and its scaled copies: for large pictures no
  // longer on show, such as a background left behind. The next GetImageEx decodes it again; no
  // caller keeps a TImageInfo beyond the call that got it. Whether the file is decoded now:
  static void ReleaseImage(const char* file);
  static bool IsImageLoaded(const char* file);

  // <Default name="Button" value="..."/> and <Style name="x" value="..."/> of layouts.
  void AddDefaultAttributeList(const char* controlName, const char* list, bool shared = false);
  const char* GetDefaultAttributeList(const char* controlName) const;
  void AddStyle(const char* name, const char* list, bool shared = false);
  const char* GetStyle(const char* name) const;

  // Window messages. PreMessageHandler runs first (filters, Tab, keys for a focused edit);
  // MessageHandler does the rest. Both return true when they handled the message.
  bool PreMessageHandler(uint32_t uMsg, WParam wParam, LParam lParam, LResult& lRes);
  bool MessageHandler(uint32_t uMsg, WParam wParam, LParam lParam, LResult& lRes);

  // Overlays: a control tree drawn over the window at rc and given input first. A press
  // outside closes it; onClose runs once when it goes. When owned the manager deletes root.
  void PushOverlay(CControlUI* root, const RECT& rc, std::function<void()> onClose, bool owned);
  void CloseOverlay(CControlUI* root);
  void CloseAllOverlays();
  bool HasOverlay() const { return !m_overlays.empty(); }
  CControlUI* GetTopOverlay() const { return m_overlays.empty() ? nullptr : m_overlays.back().root; }
  void MoveOverlay(CControlUI* root, const RECT& rc);
  // A control deleted once the current message is handled.
  void AddDelayedCleanup(CControlUI* control);

  // Tool tips: shown after the pointer rests on a control that has one.
  const CDuiString& GetShownToolTip() const { return m_sToolTipShown; }
  void SetToolTipHoverTime(unsigned ms) { m_nHoverTime = ms; }

 private:
  struct TimerInfo {
    CControlUI* control;
    uintptr_t localId;
    uintptr_t windowId;
  };
  struct Overlay {
    CControlUI* root;
    RECT rc;
    std::function<void()> onClose;
    bool owned;
  };

  WindowHandle GetTimerTarget();
  void PostPaint();
  // Whether control can be repainted alone over its backdrop beside the parts being painted;
  // the later siblings that lie over it, which are painted again after it, go to over.
  bool CanPaintAlone(CControlUI* control, const std::vector<RECT>& parts, std::vector<CControlUI*>& over) const;
  void DispatchEvent(CControlUI* control, TEventUI& event);
  void SetHover(CControlUI* control, POINT pt, uint16_t keyState);
  void OnMouseMove(POINT pt, uint16_t keyState);
  void OnButtonDown(int type, POINT pt, uint16_t keyState);
  void OnButtonUp(int type, POINT pt, uint16_t keyState);
  void OnKey(int type, uint32_t key, LParam lParam);
  void ProcessDelayedCleanup();
  void ProcessAsyncNotify();
  void LayoutPass(CControlUI* control);
  void HideToolTip();
  void ShowToolTip();
  void PaintToolTip(cairo_t* cr);
  void UpdateCursor();
  void ClearFontCache();
  bool IsInOverlay(CControlUI* control) const;

  WindowHandle m_hWnd = kNoWindow;
  WindowHandle m_hPrivateTarget = kNoWindow;
  CWindowWnd* m_pWindow = nullptr;
  IPaintTarget* m_pPaintTarget = nullptr;

  SIZE m_szClient;
  SIZE m_szInitWindow;
  SIZE m_szMinWindow;
  SIZE m_szMaxWindow;
  RECT m_rcCaption;
  RECT m_rcSizeBox;
  int m_nDPI = 96;
  uint64_t m_nLayoutGeneration = 1;
  uint32_t m_dwDefaultFontColor = 0xFF000000;
  uint32_t m_dwDefaultDisabledColor = 0xFF808080;
  uint32_t m_dwDefaultSelectedBkColor = 0xFF3399FF;
  uint32_t m_dwToolTipBkColor = 0xFFFFFFE1;
  uint32_t m_dwToolTipTextColor = 0xFF000000;
  uint32_t m_dwToolTipBorderColor = 0xFF767676;
  CDuiString m_sDefaultButton;

  CControlUI* m_pRoot = nullptr;
  mutable std::unordered_map<std::string, CControlUI*> m_nameMap;  // also a cache of lookups
  CControlUI* m_pFocus = nullptr;
  CControlUI* m_pEventHover = nullptr;
  CControlUI* m_pEventClick = nullptr;
  POINT m_ptLastMouse{-1, -1};
  bool m_bInputEnabled = true;
  bool m_bCtrlDown = false;
  bool m_bShiftDown = false;
  bool m_bAltDown = false;

  std::vector<INotifyUI*> m_notifiers;
  std::vector<IMessageFilterUI*> m_preFilters;
  std::vector<IMessageFilterUI*> m_filters;
  std::vector<TNotifyUI> m_asyncNotify;
  bool m_bAsyncPosted = false;

  mutable std::mutex m_timerMutex;
  std::vector<TimerInfo> m_timers;
  uintptr_t m_nextTimerId = 0x10000;

  std::map<std::string, std::vector<CControlUI*>> m_optionGroups;

  std::map<int, TFontInfo> m_fonts;
  TFontInfo m_defaultFont;
  bool m_bHasDefaultFont = false;
  std::map<int, PangoFontDescription*> m_fontDescs;

  std::map<std::string, std::string> m_defaults;
  std::map<std::string, std::string> m_styles;

  bool m_bUpdateNeeded = true;
  bool m_bFirstLayout = true;
  bool m_bPaintPosted = false;
  // Parts waiting to be painted, none overlapping another; small changes far apart (the lamps of
  // a device picture) stay apart so that what lies between them is not painted again.
  std::vector<RECT> m_dirtyParts;
  // Controls whose own look changed, to repaint alone where nothing else changed.
  std::vector<CControlUI*> m_ownLookChanged;
  uint64_t m_nPaintCount = 0;
  RECT m_rcLastPaint;
  std::vector<RECT> m_lastPaintParts;

  std::vector<Overlay> m_overlays;
  std::vector<CControlUI*> m_delayedCleanup;

  CDuiString m_sToolTipShown;
  RECT m_rcToolTip;
  CControlUI* m_pToolTipControl = nullptr;
  unsigned m_nHoverTime = 500;
  bool m_bHoverArmed = false;
};

}  // namespace vantor::ui
