/*
 * Joins the toolkit's window objects to SDL2. Each window registers a handle with the message loop
 * and is kept in a handle-to-window map. SdlHost turns SDL events into Windows-style messages
 * (WM_SIZE, WM_MOUSEMOVE, WM_CHAR and so on) and sends them through the loop. InitDisplay installs
 * SdlHost as the loop's idle waiter, so waiting for messages also waits for SDL events. CWindowWnd
 * creates a hidden borderless SDL window per handle and paints through cairo surfaces; ShowModal
 * runs the loop until DestroyWindow marks the shared ModalState closed. WindowImplBase builds its
 * layout on WM_CREATE and puts the paint manager's handlers ahead of the base defaults.
 * InitDisplay must run before Create for a window to get an SDL window.
 */
#include "ui/ui_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <stop_token>

#include "base/debug_trace.h"
#include "base/wake_signal.h"
#include "ui/ui_container.h"
#include "ui/ui_edit.h"

namespace vantor::ui {

// Shared through shared_ptr between ShowModal's wait predicate and DestroyWindow, so the result
// outlives a window object that deletes itself.
struct CWindowWnd::ModalState {
  bool closed = false;
  unsigned code = 0;
};

namespace {

// Handles come from the loop's AddTarget. Entries are added in Create and removed in DestroyWindow
// or the destructor, which lets FromHandle tell whether a window is still alive.
std::map<WindowHandle, CWindowWnd*>& Windows() {
  static std::map<WindowHandle, CWindowWnd*> windows;
  return windows;
}

// The clipboard copy used when there is no display; SetClipboardText always updates it as well.
std::string& LocalClipboard() {
  static std::string text;
  return text;
}

uint32_t VirtualKeyFromSdl(SDL_Keycode key) {
  // Letters map to the codes of upper-case ASCII letters, so SDLK_c gives 'A' + 2 = 'C'. Any key
  // not listed returns 0 and Handle drops it.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + static_cast<uint32_t>(key - SDLK_F1);
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_DELETE:
      return VK_DELETE;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_END:
      return VK_END;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
    default:
      return 0;
  }
}

uint16_t KeyState(uint32_t buttons) {
  // The modifier state is read at call time from SDL, not taken from the event.
  const SDL_Keymod mod = SDL_GetModState();
  uint16_t state = 0;
  if (buttons & SDL_BUTTON_LMASK) state |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) state |= MK_RBUTTON;
  if (mod & KMOD_CTRL) state |= MK_CONTROL;
  if (mod & KMOD_SHIFT) state |= MK_SHIFT;
  if (mod & KMOD_ALT) state |= MK_ALT;
  return state;
}

}  // namespace

// The SDL side: display start, event translation into window messages, the idle wait.
struct SdlHost {
  static SdlHost& Get() {
    static SdlHost host;
    return host;
  }

  bool up = false;
  // Set in InitDisplay. It picks SDL's own event wait over offscreenWake in both Wait and Wake.
  bool driverWaits = false;
  vantor::MessageLoop* waitLoop = nullptr;  // the loop whose idle wait SDL took over
  // A user event type from SDL_RegisterEvents. It is pushed only to end a blocking SDL wait.
  uint32_t wakeEvent = 0;
  // Keeps at most one wake event queued: repeated Wake calls before Handle clears the flag push
  // nothing more.
  std::atomic<bool> wakePending{false};
  vantor::WakeSignal offscreenWake;  // the idle wait of drivers that have no event wait
  // Filled lazily by SetCursorShape and freed in ShutdownDisplay.
  std::map<Cursor, SDL_Cursor*> cursors;

  // A linear scan. It returns nullptr for a destroyed window, because DestroyWindow resets m_sdlId
  // to 0 and removes the entry.
  static CWindowWnd* BySdlId(uint32_t id) {
    for (auto& [handle, window] : Windows()) {
      if (window->m_sdlId == id) return window;
    }
    return nullptr;
  }

  void Wake() {
    if (driverWaits) {
      if (!wakePending.exchange(true)) {
        SDL_Event event{};
        event.type = wakeEvent;
        SDL_PushEvent(&event);
      }
      return;
    }
    offscreenWake.Wake();
  }

  // Handles every SDL event that is waiting; true when there was one.
  bool Pump() {
    bool any = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      Handle(event);
      any = true;
    }
    return any;
  }

  void Wait(int64_t deadlineMs) {
    // Events already queued are handled first, and Wait returns at once so the loop processes the
    // resulting messages before it sleeps.
    if (Pump()) return;
    // waitLoop is set in InitDisplay, before this waiter is installed.
    vantor::MessageLoop& loop = *waitLoop;
    if (driverWaits) {
      SDL_Event event;
      int got = 0;
      if (deadlineMs == kForever) {
        got = SDL_WaitEvent(&event);
      } else {
        // The deadline is absolute on the loop's clock and is converted to a relative timeout. A
        // deadline of 1500 at time 1200 waits 300 ms, and a past deadline gives 0, which only
        // polls.
        const int64_t ms = std::clamp<int64_t>(deadlineMs - loop.GetClock().NowMs(), 0, INT_MAX);
        got = SDL_WaitEventTimeout(&event, static_cast<int>(ms));
      }
      if (got) {
        Handle(event);
        // After the first event, the rest of the burst is drained in the same wake.
        Pump();
      }
      return;
    }
    // Drivers that cannot wait for events (offscreen) have none from outside: sleep until a
    // message is posted or the deadline passes.
    offscreenWake.WaitUntil(loop.GetClock(), deadlineMs, std::stop_token());
  }

  static void Send(CWindowWnd* window, uint32_t msg, WParam w, LParam l) {
    // Skips a null window and any window whose handle is no longer registered.
    if (!window) return;
    const WindowHandle hWnd = window->GetHWND();
    if (CWindowWnd::FromHandle(hWnd)) window->SendMessage(msg, w, l);
  }

  void Handle(const SDL_Event& event) {
    if (event.type == wakeEvent) {
      // The wake event carries nothing. Clearing the flag lets the next Wake push again.
      wakePending = false;
      return;
    }
    switch (event.type) {
      case SDL_WINDOWEVENT: {
        CWindowWnd* window = BySdlId(event.window.windowID);
        if (!window) return;
        switch (event.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // The top-left corner is kept and the size updated, then WM_SIZE carries the new size,
            // for example MakeLParam(800, 600).
            const int w = event.window.data1, h = event.window.data2;
            window->m_rcWindow.right = window->m_rcWindow.left + w;
            window->m_rcWindow.bottom = window->m_rcWindow.top + h;
            Send(window, WM_SIZE, 0, MakeLParam(w, h));
            break;
          }
          case SDL_WINDOWEVENT_MOVED: {
            // Moving keeps the size and sends no message.
            const int w = window->m_rcWindow.Width(), h = window->m_rcWindow.Height();
            window->m_rcWindow = RECT{event.window.data1, event.window.data2, event.window.data1 + w, event.window.data2 + h};
            break;
          }
          case SDL_WINDOWEVENT_EXPOSED:
            if (CPaintManagerUI* pm = window->GetPaintManager()) pm->Invalidate();
            break;
          case SDL_WINDOWEVENT_CLOSE:
            // Closing goes through SC_CLOSE so a window's OnSysCommand can see it first. The base
            // handler then turns it into WM_CLOSE with code 0.
            Send(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            Send(window, WM_ACTIVATE, 1, 0);
            Send(window, WM_SETFOCUS, 0, 0);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            Send(window, WM_ACTIVATE, 0, 0);
            Send(window, WM_KILLFOCUS, 0, 0);
            break;
          case SDL_WINDOWEVENT_LEAVE:
            Send(window, WM_MOUSELEAVE, 0, 0);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            // These flags only mirror the window state; no message is sent.
            window->m_bMinimized = true;
            break;
          case SDL_WINDOWEVENT_MAXIMIZED:
            window->m_bMaximized = true;
            window->m_bMinimized = false;
            break;
          case SDL_WINDOWEVENT_RESTORED:
            window->m_bMinimized = false;
            window->m_bMaximized = false;
            if (CPaintManagerUI* pm = window->GetPaintManager()) pm->Invalidate();
            break;
          default:
            break;
        }
        break;
      }
      case SDL_MOUSEMOTION:
        Send(BySdlId(event.motion.windowID), WM_MOUSEMOVE, KeyState(event.motion.state),
             MakeLParam(event.motion.x, event.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        uint32_t msg = 0;
        if (event.button.button == SDL_BUTTON_LEFT) {
          // An even click count gives a double click: clicks 2 and 4 give WM_LBUTTONDBLCLK, while
          // 1 and 3 give WM_LBUTTONDOWN.
          msg = down ? (event.button.clicks % 2 == 0 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
          msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        } else if (event.button.button == SDL_BUTTON_MIDDLE) {
          msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        }
        if (msg) {
          // The event names only one button, so the key state is built from the current state of
          // all mouse buttons.
          Send(BySdlId(event.button.windowID), msg, KeyState(SDL_GetMouseState(nullptr, nullptr)),
               MakeLParam(event.button.x, event.button.y));
        }
        break;
      }
      case SDL_MOUSEWHEEL: {
        int y = event.wheel.y;
        // Negating flipped input keeps a positive y meaning the same direction on every device.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        if (y == 0) break;
        int mx = 0, my = 0;
        const uint32_t buttons = SDL_GetMouseState(&mx, &my);
        // The delta is clamped to the int16 range and goes in the high word of wParam, with the
        // key state in the low word. A y of -1 stores -WHEEL_DELTA as its 16-bit two's complement.
        // The position comes from SDL_GetMouseState, not from the wheel event.
        const auto delta = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(y * WHEEL_DELTA, -32768, 32767)));
        Send(BySdlId(event.wheel.windowID), WM_MOUSEWHEEL, (static_cast<WParam>(delta) << 16) | KeyState(buttons),
             MakeLParam(mx, my));
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const uint32_t vk = VirtualKeyFromSdl(event.key.keysym.sym);
        if (!vk) break;
        const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        // With Alt held, keys arrive as WM_SYSKEYDOWN and WM_SYSKEYUP, which
        // CWindowWnd::HandleMessage checks for Alt+F4. lParam is 1 for an auto-repeated key.
        uint32_t msg = event.type == SDL_KEYDOWN ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        Send(BySdlId(event.key.windowID), msg, vk, event.key.repeat ? 1 : 0);
        break;
      }
      case SDL_TEXTINPUT: {
        CWindowWnd* window = BySdlId(event.text.windowID);
        // Sanitizing first means the decoding below only ever sees complete, valid sequences. Each
        // code point is sent as its own WM_CHAR.
        const std::string text = SanitizeUtf8(event.text.text);
        for (size_t i = 0; i < text.size();) {
          const size_t next = Utf8Next(text, i);
          // Decode one code point of the (valid) UTF-8.
          uint32_t cp = static_cast<unsigned char>(text[i]);
          const size_t len = next - i;
          if (len > 1) {
            // Masks off the length marker of the lead byte: 0xFF >> 3 = 0x1F for two bytes, 0x0F
            // for three, 0x07 for four. For C3 A9 this gives 3, then (3 << 6) | 0x29 = 0xE9.
            cp &= 0xFFu >> (len + 1);
            for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
          }
          Send(window, WM_CHAR, cp, 0);
          i = next;
        }
        break;
      }
      default:
        break;
    }
  }

  // SDL calls this for the borderless window to decide where the pointer resizes or drags it. data
  // is the CWindowWnd passed in Create.
  static SDL_HitTestResult HitTest(SDL_Window* sdl, const SDL_Point* area, void* data) {
    (void)sdl;
    auto* window = static_cast<CWindowWnd*>(data);
    CPaintManagerUI* pm = window->GetPaintManager();
    if (!pm) return SDL_HITTEST_NORMAL;
    const POINT pt{area->x, area->y};
    const SIZE client = pm->GetClientSize();
    const RECT box = pm->GetSizeBox();
    // Resize bands exist only when the window is not maximized and the size box is non-zero. Their
    // width is the box value times pm->Scale(1): a box.left of 4 with a factor of 2 gives an
    // 8-pixel band.
    if (!window->m_bMaximized && (box.left || box.top || box.right || box.bottom)) {
      const int s = pm->Scale(1);
      const bool left = pt.x < box.left * s, right = pt.x >= client.cx - box.right * s;
      const bool top = pt.y < box.top * s, bottom = pt.y >= client.cy - box.bottom * s;
      // Corners are tested before edges, so a point in two bands gets the diagonal resize.
      if (top && left) return SDL_HITTEST_RESIZE_TOPLEFT;
      if (top && right) return SDL_HITTEST_RESIZE_TOPRIGHT;
      if (bottom && left) return SDL_HITTEST_RESIZE_BOTTOMLEFT;
      if (bottom && right) return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
      if (top) return SDL_HITTEST_RESIZE_TOP;
      if (bottom) return SDL_HITTEST_RESIZE_BOTTOM;
      if (left) return SDL_HITTEST_RESIZE_LEFT;
      if (right) return SDL_HITTEST_RESIZE_RIGHT;
    }
    RECT caption = pm->GetCaptionRect();
    // A right edge of 0 or less counts back from the client's right edge: with a width of 800, 0
    // gives 800 and -100 gives 700.
    if (caption.right <= 0) caption.right = client.cx + caption.right;  // "0,0,0,40": the whole width
    if (!PtInRect(caption, pt) || pm->HasOverlay()) return SDL_HITTEST_NORMAL;
    // Over a control that takes input the pointer stays with the control.
    for (CControlUI* c = pm->FindControl(pt); c; c = c->GetParent()) {
      if (c->GetControlFlags() & UIFLAG_TABSTOP) return SDL_HITTEST_NORMAL;
      if (c->GetInterface("Button") || c->GetInterface("ListItem")) return SDL_HITTEST_NORMAL;
    }
    return SDL_HITTEST_DRAGGABLE;
  }
};

// Reads the system clipboard only while the display is up and holds text. The SDL copy is freed
// with SDL_free; otherwise the local copy is returned.
std::string GetClipboardText() {
  if (SdlHost::Get().up && SDL_HasClipboardText()) {
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
  }
  return LocalClipboard();
}

void SetClipboardText(const std::string& text) {
  // The local copy is always written, so it stays current after the display shuts down.
  LocalClipboard() = text;
  if (SdlHost::Get().up) SDL_SetClipboardText(text.c_str());
}

// --- CWindowWnd ---------------------------------------------------------------------------------

bool CWindowWnd::InitDisplay() {
  SdlHost& host = SdlHost::Get();
  // Repeat calls are no-ops once the display is up.
  if (host.up) return true;
  // Software surfaces: drawing goes straight into the window, without a GL context.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // SDL would turn SIGINT and SIGTERM into a quit event that no window acts on; they keep their
  // own meaning instead (the program watches them itself).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    DebugTrace(std::string("ui: no display: ") + SDL_GetError());
    return false;
  }
  host.up = true;
  // Registers the one user event that Wake pushes.
  host.wakeEvent = SDL_RegisterEvents(1);
  const char* driver = SDL_GetCurrentVideoDriver();
  // Only x11 and wayland count as able to block on events; other drivers sleep on offscreenWake
  // instead.
  host.driverWaits = driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
  // Text input stays off until SetTextInput turns it on for a caret.
  SDL_StopTextInput();
  DebugTrace(std::string("ui: display driver ") + (driver ? driver : "?"));
  host.waitLoop = &CPaintManagerUI::GetLoop();
  // The loop now calls Wait with its deadline when idle, and Wake when something is posted.
  host.waitLoop->SetIdleWaiter(IdleWaiter{
      [](int64_t deadline) { SdlHost::Get().Wait(deadline); },
      [] { SdlHost::Get().Wake(); },
  });
  return true;
}

void CWindowWnd::ShutdownDisplay() {
  SdlHost& host = SdlHost::Get();
  if (!host.up) return;
  // The idle waiter is detached first, so the loop no longer calls into SDL once it quits. Cursors
  // are freed before SDL_Quit.
  if (host.waitLoop) host.waitLoop->SetIdleWaiter(IdleWaiter{});
  host.waitLoop = nullptr;
  for (auto& [shape, cursor] : host.cursors) SDL_FreeCursor(cursor);
  host.cursors.clear();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  host.up = false;
}

bool CWindowWnd::HasDisplay() { return SdlHost::Get().up; }

RECT CWindowWnd::GetScreenRect() {
  if (SdlHost::Get().up) {
    SDL_Rect bounds;
    // Only display 0 is consulted. The fixed 1920 by 1080 rectangle is used when there is no
    // display or the query fails.
    if (SDL_GetDisplayBounds(0, &bounds) == 0) return RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
  }
  return RECT{0, 0, 1920, 1080};
}

CWindowWnd* CWindowWnd::FromHandle(WindowHandle hWnd) {
  auto it = Windows().find(hWnd);
  return it == Windows().end() ? nullptr : it->second;
}

// A null class name or title matches anything. The class name is compared without regard to case
// and the title exactly; the first match in handle order is returned.
CWindowWnd* CWindowWnd::FindWindow(const char* className, const char* title) {
  for (auto& [handle, window] : Windows()) {
    if (className && !EqualsNoCase(window->GetWindowClassName(), className)) continue;
    if (title && window->GetTitle() != title) continue;
    return window;
  }
  return nullptr;
}

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
  // Removes the window from the registry and the loop, and destroys the SDL window, without
  // sending any message.
  if (m_hWnd != kNoWindow) {
    // Destroyed without DestroyWindow (a window object going out of scope): tidy up quietly.
    Windows().erase(m_hWnd);
    CPaintManagerUI::GetLoop().RemoveTarget(m_hWnd);
    if (m_pSdl) SDL_DestroyWindow(m_pSdl);
    m_hWnd = kNoWindow;
  }
  if (m_pBackBuffer) cairo_surface_destroy(m_pBackBuffer);
}

bool CWindowWnd::Create(WindowHandle owner, const char* name, uint32_t style, uint32_t exStyle, int x, int y, int cx,
                        int cy) {
  (void)exStyle;
  // A second Create on a live window returns false.
  if (m_hWnd != kNoWindow) return false;
  m_hOwner = owner;
  m_sTitle = name ? name : "";
  m_dwStyle = style;
  const int w = cx == CW_USEDEFAULT ? 0 : std::max(0, cx);
  const int h = cy == CW_USEDEFAULT ? 0 : std::max(0, cy);
  const int left = x == CW_USEDEFAULT ? 0 : x, top = y == CW_USEDEFAULT ? 0 : y;
  m_rcWindow = RECT{left, top, left + w, top + h};
  // The loop marks every message handled and passes it to the virtual HandleMessage.
  m_hWnd = CPaintManagerUI::GetLoop().AddTarget([this](uint32_t msg, WParam wp, LParam lp, bool& handled) -> LResult {
    handled = true;
    return HandleMessage(msg, wp, lp);
  });
  // Registered before WM_CREATE, so FromHandle and messaging already work inside the create
  // handlers.
  Windows()[m_hWnd] = this;
  if (SdlHost::Get().up) {
    // The SDL window is at least 1 by 1 and starts hidden; only WS_VISIBLE or ShowWindow shows it.
    m_pSdl = SDL_CreateWindow(m_sTitle.GetData(), left, top, std::max(1, w), std::max(1, h),
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (m_pSdl) {
      m_sdlId = SDL_GetWindowID(m_pSdl);
      SDL_SetWindowHitTest(m_pSdl, &SdlHost::HitTest, this);
    } else {
      DebugTrace(std::string("ui: window not created: ") + SDL_GetError());
    }
  }
  // The handle is saved because the WM_CREATE handlers may already have destroyed the window. A
  // result of -1 aborts, destroying the window only if it is still registered.
  const WindowHandle self = m_hWnd;
  if (SendMessage(WM_CREATE) == -1) {
    if (FromHandle(self)) DestroyWindow();
    return false;
  }
  if (style & WS_VISIBLE) ShowWindow(true);
  return true;
}

void CWindowWnd::SetTitle(const char* title) {
  m_sTitle = title ? title : "";
  if (m_pSdl) SDL_SetWindowTitle(m_pSdl, m_sTitle.GetData());
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
  if (m_hWnd == kNoWindow) return;
  // The visibility flags change even without an SDL window. A repaint is requested only when
  // showing.
  m_bVisible = show;
  if (m_pSdl) {
    if (show) {
      SDL_ShowWindow(m_pSdl);
      if (takeFocus) SDL_RaiseWindow(m_pSdl);
    } else {
      SDL_HideWindow(m_pSdl);
    }
  }
  if (show) m_bMinimized = false;
  SendMessage(WM_SHOWWINDOW, show ? 1 : 0);
  if (CPaintManagerUI* pm = GetPaintManager(); pm && show) pm->Invalidate();
}

unsigned CWindowWnd::ShowModal() {
  if (m_hWnd == kNoWindow) return 0;
  // The owner is disabled and made the SDL modal parent. RunUntil drives the loop until
  // DestroyWindow sets closed; the code is the one passed to Close, carried by WM_CLOSE into
  // m_nCloseCode. Returns 0 when there is no window.
  auto state = std::make_shared<ModalState>();
  m_modal = state;
  const WindowHandle owner = m_hOwner;
  if (CWindowWnd* ownerWnd = FromHandle(owner)) {
    ownerWnd->EnableWindow(false);
    if (m_pSdl && ownerWnd->m_pSdl) SDL_SetWindowModalFor(m_pSdl, ownerWnd->m_pSdl);
  }
  ShowWindow(true, true);
  CPaintManagerUI::GetLoop().RunUntil([state] { return state->closed; });
  // This object may be gone now (windows delete themselves); only locals from here on.
  if (CWindowWnd* ownerWnd = FromHandle(owner)) ownerWnd->EnableWindow(true);
  return state->closed ? state->code : 0;
}

void CWindowWnd::Close(unsigned ret) {
  // Posted, not sent, so the window closes only after the current message has finished.
  if (m_hWnd != kNoWindow) PostMessage(WM_CLOSE, ret);
}

void CWindowWnd::CenterWindow() {
  RECT area = GetScreenRect();
  // Centers on a visible, non-minimized owner, or else on the screen.
  if (CWindowWnd* owner = FromHandle(m_hOwner); owner && owner->IsWindowVisible() && !owner->IsIconic()) {
    area = owner->GetWindowRect();
  }
  const int w = m_rcWindow.Width(), h = m_rcWindow.Height();
  const RECT screen = GetScreenRect();
  int x = area.left + (area.Width() - w) / 2;
  int y = area.top + (area.Height() - h) / 2;
  // Then clamps into the screen. A 400-wide window centered on an owner at left 1800, width 400,
  // gets x = 1800, which clamps to 1920 - 400 = 1520; a window wider than the screen goes to
  // screen.left.
  x = std::clamp(x, screen.left, std::max(screen.left, screen.right - w));
  y = std::clamp(y, screen.top, std::max(screen.top, screen.bottom - h));
  MoveWindow(x, y);
}

LResult CWindowWnd::SendMessage(uint32_t uMsg, WParam wParam, LParam lParam) {
  if (m_hWnd == kNoWindow) return 0;
  // Synchronous through the loop; returns 0 when the window has no handle.
  return CPaintManagerUI::GetLoop().Send(m_hWnd, uMsg, wParam, lParam);
}

bool CWindowWnd::PostMessage(uint32_t uMsg, WParam wParam, LParam lParam) {
  if (m_hWnd == kNoWindow) return false;
  return CPaintManagerUI::GetLoop().Post(m_hWnd, uMsg, wParam, lParam);
}

bool CWindowWnd::SetTimer(uintptr_t id, unsigned elapseMs) {
  // Timers are keyed in the loop by handle and id.
  return m_hWnd != kNoWindow && CPaintManagerUI::GetLoop().SetTimer(m_hWnd, id, elapseMs);
}

bool CWindowWnd::KillTimer(uintptr_t id) {
  return m_hWnd != kNoWindow && CPaintManagerUI::GetLoop().KillTimer(m_hWnd, id);
}

void CWindowWnd::SetTopMost(bool topMost) {
  if (m_pSdl) SDL_SetWindowAlwaysOnTop(m_pSdl, topMost ? SDL_TRUE : SDL_FALSE);
}

void CWindowWnd::BringToFront() {
  if (m_pSdl) SDL_RaiseWindow(m_pSdl);
}

void CWindowWnd::ResizeClient(int cx, int cy) {
  // Sizes are at least 1, and WM_SIZE is sent even without an SDL window.
  cx = std::max(1, cx);
  cy = std::max(1, cy);
  m_rcWindow.right = m_rcWindow.left + cx;
  m_rcWindow.bottom = m_rcWindow.top + cy;
  if (m_pSdl) SDL_SetWindowSize(m_pSdl, cx, cy);
  SendMessage(WM_SIZE, 0, MakeLParam(cx, cy));
}

void CWindowWnd::MoveWindow(int x, int y) {
  // Keeps the size and sends no message.
  const int w = m_rcWindow.Width(), h = m_rcWindow.Height();
  m_rcWindow = RECT{x, y, x + w, y + h};
  if (m_pSdl) SDL_SetWindowPosition(m_pSdl, x, y);
}

void CWindowWnd::EnableWindow(bool enable) {
  // Returns when nothing changes. Otherwise it also turns the paint manager's input on or off and
  // sends WM_ENABLE.
  if (m_bEnabled == enable) return;
  m_bEnabled = enable;
  if (CPaintManagerUI* pm = GetPaintManager()) pm->SetInputEnabled(enable);
  SendMessage(WM_ENABLE, enable ? 1 : 0);
}

void CWindowWnd::DestroyWindow() {
  if (m_hWnd == kNoWindow) return;
  const WindowHandle hWnd = m_hWnd;
  // WM_DESTROY goes first, while the handle is still registered and the SDL window still exists,
  // so handlers can still use both.
  SendMessage(WM_DESTROY);
  if (m_modal) {
    // Ends ShowModal's RunUntil and hands over the code that WM_CLOSE stored.
    m_modal->closed = true;
    m_modal->code = m_nCloseCode;
    m_modal.reset();
    if (CWindowWnd* owner = FromHandle(m_hOwner)) owner->EnableWindow(true);
  }
  if (m_pSdl) {
    SDL_DestroyWindow(m_pSdl);
    m_pSdl = nullptr;
    m_sdlId = 0;
  }
  // The registry and loop entries go before OnFinalMessage, and nothing after that call touches
  // members, because it may delete this.
  Windows().erase(hWnd);
  CPaintManagerUI::GetLoop().RemoveTarget(hWnd);
  m_hWnd = kNoWindow;
  m_bVisible = false;
  OnFinalMessage(hWnd);  // may delete this
}

void CWindowWnd::OnDpiChanged(int oldDpi, int newDpi) {
  if (oldDpi <= 0 || m_hWnd == kNoWindow) return;
  // Scales the current size by newDpi / oldDpi: 800 wide going from 96 to 144 becomes 800 * 144 /
  // 96 = 1200.
  const int w = m_rcWindow.Width() * newDpi / oldDpi;
  const int h = m_rcWindow.Height() * newDpi / oldDpi;
  if (w > 0 && h > 0) ResizeClient(w, h);
}

LResult CWindowWnd::HandleMessage(uint32_t uMsg, WParam wParam, LParam lParam) {
  (void)lParam;
  switch (uMsg) {
    case WM_CLOSE:
      // Stores the code that ShowModal returns, then destroys the window.
      m_nCloseCode = static_cast<unsigned>(wParam);
      DestroyWindow();
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the system command are ignored when matching.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          SendMessage(WM_CLOSE, 0);
          break;
        case SC_MINIMIZE:
          m_bMinimized = true;
          if (m_pSdl) SDL_MinimizeWindow(m_pSdl);
          break;
        case SC_MAXIMIZE:
          m_bMaximized = true;
          m_bMinimized = false;
          if (m_pSdl) SDL_MaximizeWindow(m_pSdl);
          break;
        case SC_RESTORE:
          m_bMinimized = false;
          m_bMaximized = false;
          if (m_pSdl) SDL_RestoreWindow(m_pSdl);
          if (CPaintManagerUI* pm = GetPaintManager()) pm->Invalidate();
          break;
        default:
          break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      // VirtualKeyFromSdl maps F1 to F12 to consecutive codes, so VK_F1 + 3 is F4; WM_SYSKEYDOWN
      // means Alt is held.
      if (wParam == VK_F1 + 3) SendMessage(WM_SYSCOMMAND, SC_CLOSE);  // Alt+F4
      return 0;
    default:
      return 0;
  }
}

cairo_surface_t* CWindowWnd::BeginPaint() {
  // Returns null when there is no SDL window or the window is hidden.
  if (!m_pSdl || !m_bVisible) return nullptr;
  SDL_Surface* surface = SDL_GetWindowSurface(m_pSdl);
  if (!surface) return nullptr;
  // For these two formats the pixels are wrapped in place and locked if needed; EndPaint unlocks
  // them. Other formats paint into a back buffer that is rebuilt whenever the size changes. Either
  // way the caller holds one reference, which EndPaint releases.
  if (surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    // Same memory layout as cairo's RGB24: paint straight into the window.
    return cairo_image_surface_create_for_data(static_cast<unsigned char*>(surface->pixels), CAIRO_FORMAT_RGB24,
                                               surface->w, surface->h, surface->pitch);
  }
  if (!m_pBackBuffer || cairo_image_surface_get_width(m_pBackBuffer) != surface->w ||
      cairo_image_surface_get_height(m_pBackBuffer) != surface->h) {
    if (m_pBackBuffer) cairo_surface_destroy(m_pBackBuffer);
    m_pBackBuffer = cairo_image_surface_create(CAIRO_FORMAT_RGB24, surface->w, surface->h);
  }
  return cairo_surface_reference(m_pBackBuffer);
}

// For the back buffer, the listed rectangles are blitted into the window surface; for the direct
// path, the surface is unlocked. Only the listed rectangles are presented, and an empty list
// presents nothing.
void CWindowWnd::EndPaint(cairo_surface_t* target, std::span<const RECT> parts) {
  cairo_surface_flush(target);
  SDL_Surface* surface = m_pSdl ? SDL_GetWindowSurface(m_pSdl) : nullptr;
  std::vector<SDL_Rect> areas;
  areas.reserve(parts.size());
  for (const RECT& rc : parts) areas.push_back(SDL_Rect{rc.left, rc.top, rc.Width(), rc.Height()});
  if (surface && target == m_pBackBuffer) {
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        cairo_image_surface_get_data(target), cairo_image_surface_get_width(target),
        cairo_image_surface_get_height(target), 32, cairo_image_surface_get_stride(target), SDL_PIXELFORMAT_RGB888);
    if (source) {
      for (SDL_Rect& area : areas) {
        SDL_Rect destination = area;
        SDL_BlitSurface(source, &area, surface, &destination);
      }
      SDL_FreeSurface(source);
    }
  } else if (surface && SDL_MUSTLOCK(surface)) {
    SDL_UnlockSurface(surface);
  }
  cairo_surface_destroy(target);
  if (surface && !areas.empty()) SDL_UpdateWindowSurfaceRects(m_pSdl, areas.data(), static_cast<int>(areas.size()));
}

void CWindowWnd::SetCursorShape(Cursor cursor) {
  if (!m_pSdl) return;
  // Indexed by the numeric value of Cursor, so this order must follow the enum.
  static constexpr SDL_SystemCursor kShapes[] = {
      SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_WAIT,   SDL_SYSTEM_CURSOR_CROSSHAIR,
      SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_SIZEALL,  SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_SIZENWSE,
      SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZEALL,
      SDL_SYSTEM_CURSOR_NO,       SDL_SYSTEM_CURSOR_HAND};
  auto& cursors = SdlHost::Get().cursors;
  SDL_Cursor*& shape = cursors[cursor];
  // Each shape is created once and cached in SdlHost, and it is set only when it differs from the
  // current cursor.
  if (!shape) shape = SDL_CreateSystemCursor(kShapes[static_cast<int>(cursor)]);
  if (shape && SDL_GetCursor() != shape) SDL_SetCursor(shape);
}

void CWindowWnd::SetTextInput(bool active, const RECT& caret) {
  if (!SdlHost::Get().up) return;
  if (!active) {
    SDL_StopTextInput();
    return;
  }
  // The caret rectangle is at least 1 by 1 and tells the input method where text goes. Input is
  // started only if it is not already active.
  SDL_Rect rect{caret.left, caret.top, std::max(1, caret.Width()), std::max(1, caret.Height())};
  SDL_SetTextInputRect(&rect);
  if (!SDL_IsTextInputActive()) SDL_StartTextInput();
}

// --- WindowImplBase -----------------------------------------------------------------------------

WindowImplBase::WindowImplBase() = default;

WindowImplBase::~WindowImplBase() = default;

void WindowImplBase::Notify(TNotifyUI& msg) { (void)msg; }

CControlUI* WindowImplBase::CreateControl(const char* pstrClass) {
  (void)pstrClass;
  return nullptr;
}

LResult WindowImplBase::ResponseDefaultKeyEvent(WParam wParam) {
  // Return activates the named default button only if it is found, visible and enabled, giving 1
  // when Activate succeeds. Escape closes only a modal window, with code 0.
  if (wParam == VK_RETURN) {
    const CDuiString& name = m_pm.GetDefaultButtonName();
    if (name.IsEmpty()) return 0;
    CControlUI* button = m_pm.FindControl(name);
    if (!button || !button->IsVisible() || !button->IsEnabled()) return 0;
    return button->Activate() ? 1 : 0;
  }
  if (wParam == VK_ESCAPE && IsModal()) {
    Close(0);
    return 1;
  }
  return 0;
}

LResult WindowImplBase::OnCreate(uint32_t uMsg, WParam wParam, LParam lParam, bool& bHandled) {
  (void)uMsg;
  (void)wParam;
  (void)lParam;
  bHandled = true;
  // The paint manager is bound to the handle before anything else.
  m_pm.Init(GetHWND(), this, this);
  const CDuiString folder = GetSkinFolder();
  // The resource path comes from the instance path plus the skin folder, and only if no path is
  // set yet.
  if (!folder.IsEmpty() && CPaintManagerUI::GetResourcePath().IsEmpty()) {
    CPaintManagerUI::SetResourcePath((CPaintManagerUI::GetInstancePath() + folder).GetData());
  }
  CDialogBuilder builder;
  CControlUI* root = builder.Create(GetSkinFile(), nullptr, this, &m_pm);
  if (!root) {
    // Without its layout the window still opens, empty, so that the program keeps running.
    DebugTrace(std::string("ui: window ") + GetWindowClassName() + " has no layout: " + builder.GetLastError());
    root = new CVerticalLayoutUI;
    root->SetBkColor(0xFF121419);
  }
  // After attaching the root, the window registers itself for notifications and as a message
  // filter, which is what routes MessageHandler.
  m_pm.AttachDialog(root);
  m_pm.AddNotifier(this);
  m_pm.AddMessageFilter(this);
  // The layout's size wins over the one given at creation, as the platform's windows do it.
  const SIZE init = m_pm.GetInitSize();
  const RECT rc = GetWindowRect();
  // The layout's initial size is used if both sides are positive; otherwise a positive creation
  // size is re-applied.
  if (init.cx > 0 && init.cy > 0) ResizeClient(init.cx, init.cy);
  else if (rc.Width() > 0 && rc.Height() > 0) ResizeClient(rc.Width(), rc.Height());
  // InitWindow runs last, so it sees the finished layout at its final size.
  InitWindow();
  return 0;
}

LResult WindowImplBase::OnClose(uint32_t, WParam, LParam, bool& bHandled) {
  // These defaults report unhandled, so HandleMessage falls through to the later stages; WM_CLOSE
  // then reaches the base handler and destroys the window.
  bHandled = false;
  return 0;
}

LResult WindowImplBase::OnDestroy(uint32_t, WParam, LParam, bool& bHandled) {
  bHandled = false;
  return 0;
}

LResult WindowImplBase::OnSize(uint32_t, WParam, LParam, bool& bHandled) {
  bHandled = false;
  return 0;
}

LResult WindowImplBase::OnSysCommand(uint32_t, WParam, LParam, bool& bHandled) {
  bHandled = false;
  return 0;
}

LResult WindowImplBase::HandleCustomMessage(uint32_t, WParam, LParam, bool& bHandled) {
  bHandled = false;
  return 0;
}

LResult WindowImplBase::MessageHandler(uint32_t uMsg, WParam wParam, LParam lParam, bool& bHandled) {
  (void)lParam;
  // Only Return and Escape key-downs are considered, and they count as handled only when the
  // response is non-zero.
  if (uMsg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    const LResult result = ResponseDefaultKeyEvent(wParam);
    bHandled = result != 0;
    return result;
  }
  return 0;
}

LResult WindowImplBase::HandleMessage(uint32_t uMsg, WParam wParam, LParam lParam) {
  LResult result = 0;
  // The paint manager stages are skipped until OnCreate has bound it to a window. After the
  // pre-handler come the specific handlers, HandleCustomMessage, the paint manager's handler and
  // finally CWindowWnd::HandleMessage.
  if (m_pm.GetPaintWindow() != kNoWindow && m_pm.PreMessageHandler(uMsg, wParam, lParam, result)) return result;
  bool handled = true;
  switch (uMsg) {
    case WM_CREATE:
      result = OnCreate(uMsg, wParam, lParam, handled);
      break;
    case WM_CLOSE:
      result = OnClose(uMsg, wParam, lParam, handled);
      break;
    case WM_DESTROY:
      result = OnDestroy(uMsg, wParam, lParam, handled);
      break;
    case WM_SIZE:
      result = OnSize(uMsg, wParam, lParam, handled);
      break;
    case WM_SYSCOMMAND:
      result = OnSysCommand(uMsg, wParam, lParam, handled);
      break;
    default:
      handled = false;
      break;
  }
  if (handled) return result;
  result = HandleCustomMessage(uMsg, wParam, lParam, handled);
  if (handled) return result;
  if (m_pm.GetPaintWindow() != kNoWindow && m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void WindowImplBase::OnFinalMessage(WindowHandle hWnd) {
  (void)hWnd;
  // Undoes OnCreate's registrations, closes overlays and removes timers once the window is gone.
  m_pm.RemoveMessageFilter(this);
  m_pm.RemoveNotifier(this);
  m_pm.CloseAllOverlays();
  m_pm.RemoveAllTimers();
}

}  // namespace vantor::ui
