#pragma once
// Basic types of the UI toolkit: geometry, window message and key numbers the toolkit adds to
// platform/window_messages.h, control events, notifications and the small interfaces through
// which windows and builders plug in.

#include <algorithm>
#include <cstdint>

#include "base/message_loop.h"
#include "base/window_messages.h"
#include "ui/ui_string.h"

namespace vantor::ui {

using vantor::LParam;
using vantor::LResult;
using vantor::WindowHandle;
using vantor::WParam;

struct POINT {
  int x = 0;
  int y = 0;
  friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const SIZE&, const SIZE&) = default;
};

struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void Offset(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  // Shrinks by the four margins of inset.
  void Deflate(const RECT& inset) {
    left += inset.left;
    top += inset.top;
    right -= inset.right;
    bottom -= inset.bottom;
  }
  friend bool operator==(const RECT&, const RECT&) = default;
};

// Window-style helpers, named as the platform calls they stand for.
inline bool PtInRect(const RECT& rc, POINT p) { return rc.Contains(p); }
inline bool IsRectEmpty(const RECT& rc) { return rc.IsEmpty(); }
// True when the rectangles overlap; out gets the overlap (empty when there is none).
inline bool IntersectRect(RECT* out, const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  const bool overlap = !r.IsEmpty();
  if (out) *out = overlap ? r : RECT{};
  return overlap;
}
inline RECT UnionRect(const RECT& a, const RECT& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

inline LParam MakeLParam(int lo, int hi) {
  return static_cast<LParam>((static_cast<uint32_t>(hi & 0xFFFF) << 16) | static_cast<uint32_t>(lo & 0xFFFF));
}
inline int LoWordSigned(LParam l) { return static_cast<int16_t>(static_cast<uint32_t>(l) & 0xFFFF); }
inline int HiWordSigned(LParam l) { return static_cast<int16_t>((static_cast<uint32_t>(l) >> 16) & 0xFFFF); }
inline POINT PointFromLParam(LParam l) { return {LoWordSigned(l), HiWordSigned(l)}; }

// Window messages the toolkit uses beyond platform/window_messages.h.
// Posted by a menu to its target when an item is chosen (wParam: a MenuCmd to delete).
inline constexpr uint32_t WM_MENU_CLICK = 0x0479;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_ENABLE = 0x000A;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_SHOWWINDOW = 0x0018;
inline constexpr uint32_t WM_SETCURSOR = 0x0020;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t WM_DPICHANGED = 0x02E0;
// The toolkit's own: a control notification delivered later (posted), and a deferred layout.
inline constexpr uint32_t WM_UI_ASYNC_NOTIFY = 0x0A01;

inline constexpr WParam SC_SIZE = 0xF000;
inline constexpr WParam SC_MOVE = 0xF010;
inline constexpr WParam SC_MINIMIZE = 0xF020;
inline constexpr WParam SC_MAXIMIZE = 0xF030;
inline constexpr WParam SC_CLOSE = 0xF060;
inline constexpr WParam SC_RESTORE = 0xF120;

// Mouse message key state (wParam of mouse messages).
inline constexpr uint16_t MK_LBUTTON = 0x0001;
inline constexpr uint16_t MK_RBUTTON = 0x0002;
inline constexpr uint16_t MK_SHIFT = 0x0004;
inline constexpr uint16_t MK_CONTROL = 0x0008;
inline constexpr uint16_t MK_ALT = 0x0020;  // not in the Windows set; the toolkit's own
inline constexpr int WHEEL_DELTA = 120;

// Virtual key codes (wParam of key messages).
inline constexpr uint32_t VK_BACK = 0x08;
inline constexpr uint32_t VK_TAB = 0x09;
inline constexpr uint32_t VK_RETURN = 0x0D;
inline constexpr uint32_t VK_SHIFT = 0x10;
inline constexpr uint32_t VK_CONTROL = 0x11;
inline constexpr uint32_t VK_MENU = 0x12;
inline constexpr uint32_t VK_ESCAPE = 0x1B;
inline constexpr uint32_t VK_SPACE = 0x20;
inline constexpr uint32_t VK_PRIOR = 0x21;
inline constexpr uint32_t VK_NEXT = 0x22;
inline constexpr uint32_t VK_END = 0x23;
inline constexpr uint32_t VK_HOME = 0x24;
inline constexpr uint32_t VK_LEFT = 0x25;
inline constexpr uint32_t VK_UP = 0x26;
inline constexpr uint32_t VK_RIGHT = 0x27;
inline constexpr uint32_t VK_DOWN = 0x28;
inline constexpr uint32_t VK_INSERT = 0x2D;
inline constexpr uint32_t VK_DELETE = 0x2E;
inline constexpr uint32_t VK_F1 = 0x70;

// Text drawing flags, with the platform's values.
inline constexpr unsigned DT_LEFT = 0x0000;
inline constexpr unsigned DT_TOP = 0x0000;
inline constexpr unsigned DT_CENTER = 0x0001;
inline constexpr unsigned DT_RIGHT = 0x0002;
inline constexpr unsigned DT_VCENTER = 0x0004;
inline constexpr unsigned DT_BOTTOM = 0x0008;
inline constexpr unsigned DT_WORDBREAK = 0x0010;
inline constexpr unsigned DT_SINGLELINE = 0x0020;
inline constexpr unsigned DT_CALCRECT = 0x0400;
inline constexpr unsigned DT_NOPREFIX = 0x0800;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;

// Close codes.
inline constexpr unsigned IDOK = 1;
inline constexpr unsigned IDCANCEL = 2;

// Window styles the toolkit honours (the others are accepted and ignored).
inline constexpr uint32_t WS_POPUP = 0x80000000u;
inline constexpr uint32_t WS_VISIBLE = 0x10000000u;
inline constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000u;
inline constexpr uint32_t WS_CLIPCHILDREN = 0x02000000u;
inline constexpr uint32_t WS_CAPTION = 0x00C00000u;
inline constexpr uint32_t WS_SYSMENU = 0x00080000u;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000u;
inline constexpr uint32_t WS_EX_TOPMOST = 0x00000008u;
inline constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080u;
inline constexpr uint32_t WS_EX_NOACTIVATE = 0x08000000u;
inline constexpr uint32_t UI_WNDSTYLE_FRAME = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
inline constexpr uint32_t UI_WNDSTYLE_DIALOG = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Control events.
enum EventType {
  UIEVENT__FIRST = 1,
  UIEVENT__KEYBEGIN,
  UIEVENT_KEYDOWN,
  UIEVENT_KEYUP,
  UIEVENT_CHAR,
  UIEVENT_SYSKEY,
  UIEVENT__KEYEND,
  UIEVENT__MOUSEBEGIN,
  UIEVENT_MOUSEMOVE,
  UIEVENT_MOUSELEAVE,
  UIEVENT_MOUSEENTER,
  UIEVENT_MOUSEHOVER,
  UIEVENT_BUTTONDOWN,
  UIEVENT_BUTTONUP,
  UIEVENT_RBUTTONDOWN,
  UIEVENT_RBUTTONUP,
  UIEVENT_DBLCLICK,
  UIEVENT_CONTEXTMENU,
  UIEVENT_SCROLLWHEEL,
  UIEVENT__MOUSEEND,
  UIEVENT_KILLFOCUS,
  UIEVENT_SETFOCUS,
  UIEVENT_WINDOWSIZE,
  UIEVENT_SETCURSOR,
  UIEVENT_TIMER,
  UIEVENT__LAST,
};

// Control flags (GetControlFlags).
inline constexpr unsigned UIFLAG_TABSTOP = 0x01;
inline constexpr unsigned UIFLAG_SETCURSOR = 0x02;
inline constexpr unsigned UIFLAG_WANTRETURN = 0x04;

// FindControl flags.
inline constexpr unsigned UIFIND_ALL = 0x00;
inline constexpr unsigned UIFIND_VISIBLE = 0x01;
inline constexpr unsigned UIFIND_ENABLED = 0x02;
inline constexpr unsigned UIFIND_HITTEST = 0x04;
inline constexpr unsigned UIFIND_UPDATETEST = 0x08;
inline constexpr unsigned UIFIND_TOP_FIRST = 0x10;
inline constexpr unsigned UIFIND_ME_FIRST = 0x80000000u;

// Control states for drawing.
inline constexpr unsigned UISTATE_FOCUSED = 0x01;
inline constexpr unsigned UISTATE_SELECTED = 0x02;
inline constexpr unsigned UISTATE_DISABLED = 0x04;
inline constexpr unsigned UISTATE_HOT = 0x08;
inline constexpr unsigned UISTATE_PUSHED = 0x10;
inline constexpr unsigned UISTATE_READONLY = 0x20;
inline constexpr unsigned UISTATE_CAPTURED = 0x40;

// Cursors a control may ask for (the "cursor" attribute).
enum class Cursor { Arrow, IBeam, Wait, Cross, UpArrow, Size, Icon, SizeNWSE, SizeNESW, SizeWE, SizeNS, SizeAll, No, Hand };

class CControlUI;
class CPaintManagerUI;

struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  uint64_t dwTimestamp = 0;
  POINT ptMouse;
  uint32_t chKey = 0;      // virtual key (key events) or code point (UIEVENT_CHAR)
  uint16_t wKeyState = 0;  // MK_* flags
  WParam wParam = 0;
  LParam lParam = 0;
};

// Notification type names.
inline constexpr const char* DUI_MSGTYPE_CLICK = "click";
inline constexpr const char* DUI_MSGTYPE_DBCLICK = "dbclick";
inline constexpr const char* DUI_MSGTYPE_SELECTCHANGED = "selectchanged";
inline constexpr const char* DUI_MSGTYPE_ITEMSELECT = "itemselect";
inline constexpr const char* DUI_MSGTYPE_ITEMCLICK = "itemclick";
inline constexpr const char* DUI_MSGTYPE_ITEMACTIVATE = "itemactivate";
inline constexpr const char* DUI_MSGTYPE_VALUECHANGED = "valuechanged";
inline constexpr const char* DUI_MSGTYPE_MOVEVALUECHANGED = "movevaluechanged";
inline constexpr const char* DUI_MSGTYPE_TEXTCHANGED = "textchanged";
inline constexpr const char* DUI_MSGTYPE_RETURN = "return";
inline constexpr const char* DUI_MSGTYPE_SETFOCUS = "setfocus";
inline constexpr const char* DUI_MSGTYPE_KILLFOCUS = "killfocus";
inline constexpr const char* DUI_MSGTYPE_COLORCHANGED = "colorchanged";
inline constexpr const char* DUI_MSGTYPE_TIMER = "timer";
inline constexpr const char* DUI_MSGTYPE_WINDOWINIT = "windowinit";
inline constexpr const char* DUI_MSGTYPE_WINDOWSIZE = "windowsize";
inline constexpr const char* DUI_MSGTYPE_MENU = "menu";
inline constexpr const char* DUI_MSGTYPE_DROPDOWN = "dropdown";
inline constexpr const char* DUI_MSGTYPE_SCROLL = "scroll";

struct TNotifyUI {
  CDuiString sType;
  CControlUI* pSender = nullptr;
  uint64_t dwTimestamp = 0;
  POINT ptMouse;
  WParam wParam = 0;
  LParam lParam = 0;
};

class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

// Sees a window's messages before the toolkit does.
class IMessageFilterUI {
 public:
  virtual ~IMessageFilterUI() = default;
  virtual LResult MessageHandler(uint32_t uMsg, WParam wParam, LParam lParam, bool& bHandled) = 0;
};

// Lets the owner of a layout create controls for tags the toolkit does not know.
class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  virtual CControlUI* CreateControl(const char* pstrClass) = 0;
};

// A window that gives the texts of text ids before the language table is asked.
class IQueryControlText {
 public:
  virtual ~IQueryControlText() = default;
  // Returns the text for id, or nullptr / "" to fall back to the loaded table.
  virtual const char* QueryControlText(const char* id, const char* type) = 0;
};

using FINDCONTROLPROC = CControlUI* (*)(CControlUI*, void*);

}  // namespace vantor::ui
