/*
 * Runs one window's control tree: it turns loop messages into control events, tracking hover,
 * click capture, focus and modifier keys, and it lays out and repaints the tree from collected
 * dirty rectangles. Paths, the message loop, every live manager, shared fonts, defaults, styles
 * and the picture cache live in one process-wide Globals object that all managers share. Overlays
 * such as drop-downs stack above the root, take pointer and key input first and are painted last
 * with a shadow. Control timers are mapped to loop timer ids on a window or private target, and
 * owned overlays that close are deleted later by a posted cleanup message, once no event handler
 * is running.
 */
#include "ui/ui_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/debug_trace.h"
#include "base/file_io.h"
#include "ui/ui_container.h"
#include "ui/ui_resource.h"
#include "ui/ui_window.h"

namespace vantor::ui {

namespace {

// Posted to the timer target so that MessageHandler runs ProcessDelayedCleanup later, outside the
// event handler that queued the controls.
inline constexpr uint32_t WM_UI_CLEANUP = 0x0A02;
// WM_TIMER checks this id before control timers, so a control timer whose loop id equalled it
// would be taken for the tool-tip delay.
inline constexpr uintptr_t kToolTipTimer = 0xFFFF0;

// Every manager in the process shares this state: paths, the loop, the list of live managers,
// shared fonts, defaults and styles, and the picture cache keyed by path and mask.
struct Globals {
  CDuiString instancePath;
  CDuiString resourcePath;
  vantor::MessageLoop* loop = nullptr;
  // Created by GetLoop only when SetMessageLoop has given no loop; the globals then own it.
  std::unique_ptr<vantor::MessageLoop> ownLoop;
  // Each manager adds itself when constructed and removes itself when destroyed; SetAllDPI and the
  // shared font setters walk this list.
  std::vector<CPaintManagerUI*> managers;
  std::map<int, TFontInfo> sharedFonts;
  TFontInfo sharedDefault;
  bool hasSharedDefault = false;
  std::map<std::string, TImageInfo> images;
  std::map<std::string, std::string> sharedDefaults;
  std::map<std::string, std::string> sharedStyles;
};

// A function-local static, so the globals are built on first use whatever the order of static
// initialisation.
Globals& G() {
  static Globals globals;
  return globals;
}

// A FindControl callback that returns nullptr, so the search never stops and every control it
// visits is appended to the vector passed as data.
CControlUI* CollectInto(CControlUI* control, void* data) {
  static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
  return nullptr;
}

// Accepts the first control FindControl offers and ignores the point, so which control is found
// rests wholly on the flags each caller passes.
CControlUI* FindFromPoint(CControlUI* control, void* data) {
  (void)data;
  return control;
}

// GetFontInfo falls back to this when neither the manager nor the shared set has a default font.
TFontInfo BuiltinDefaultFont() {
  TFontInfo info;
  info.face = "Noto Sans";
  info.size = 13;
  return info;
}

}  // namespace

CPaintManagerUI::CPaintManagerUI() { G().managers.push_back(this); }

// The order matters: overlays close first, running their onClose callbacks and queueing owned
// roots; then the root is deleted and the queue is emptied; timers are killed while the private
// target still exists, and only then is that target removed.
CPaintManagerUI::~CPaintManagerUI() {
  CloseAllOverlays();
  delete m_pRoot;
  m_pRoot = nullptr;
  ProcessDelayedCleanup();
  RemoveAllTimers();
  // A private target exists only if GetTimerTarget made one for a manager with no window handle.
  if (m_hPrivateTarget != kNoWindow) GetLoop().RemoveTarget(m_hPrivateTarget);
  ClearFontCache();
  auto& managers = G().managers;
  managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

// Only stores the three pointers; with no window handle, timers and posted messages go to a
// private target made on demand.
void CPaintManagerUI::Init(WindowHandle hWnd, CWindowWnd* window, IPaintTarget* target) {
  m_hWnd = hWnd;
  m_pWindow = window;
  m_pPaintTarget = target;
}

// Backslashes become slashes and a trailing slash is added, so paths can be joined by
// concatenation: "C:\app" becomes "C:/app/". A null or empty path stays empty.
void CPaintManagerUI::SetInstancePath(const char* path) {
  std::string p = path ? path : "";
  std::replace(p.begin(), p.end(), '\\', '/');
  if (!p.empty() && p.back() != '/') p += '/';
  G().instancePath = p;
}
const CDuiString& CPaintManagerUI::GetInstancePath() { return G().instancePath; }

void CPaintManagerUI::SetResourcePath(const char* path) {
  std::string p = path ? path : "";
  std::replace(p.begin(), p.end(), '\\', '/');
  if (!p.empty() && p.back() != '/') p += '/';
  G().resourcePath = p;
}
const CDuiString& CPaintManagerUI::GetResourcePath() { return G().resourcePath; }

// Relative names get the resource path in front; empty names and names starting with "/" come back
// unchanged apart from the slashes. With resource path "res/", "img\a.png" becomes
// "res/img/a.png".
std::string CPaintManagerUI::ResolvePath(const char* file) {
  std::string p = file ? file : "";
  std::replace(p.begin(), p.end(), '\\', '/');
  if (p.empty() || p.front() == '/') return p;
  return G().resourcePath.str() + p;
}

void CPaintManagerUI::SetMessageLoop(vantor::MessageLoop* loop) { G().loop = loop; }

// Uses the loop given to SetMessageLoop; without one it creates a loop on the first call and keeps
// it for all later calls.
vantor::MessageLoop& CPaintManagerUI::GetLoop() {
  Globals& g = G();
  if (g.loop) return *g.loop;
  if (!g.ownLoop) g.ownLoop = std::make_unique<vantor::MessageLoop>();
  return *g.ownLoop;
}

int CPaintManagerUI::MessageLoop() { return GetLoop().Run(); }

// Returns a copy, so callers may create or destroy managers while they walk the result.
std::vector<CPaintManagerUI*> CPaintManagerUI::GetPaintManagers() { return G().managers; }

// --- sizes and window settings ---------------------------------------------------------------

void CPaintManagerUI::SetClientSize(SIZE size) {
  // An equal size does nothing, so repeated size messages with the same size cause no relayout or
  // repaint.
  if (size == m_szClient) return;
  m_szClient = size;
  if (m_pRoot) m_pRoot->NeedUpdate();
  NeedUpdate();
  Invalidate();
}

// The window sizes and caption are stored in 96-DPI units and scaled only when read.
SIZE CPaintManagerUI::GetInitSize() const { return SIZE{Scale(m_szInitWindow.cx), Scale(m_szInitWindow.cy)}; }
// Negative sizes are stored as 0.
void CPaintManagerUI::SetInitSize(int cx, int cy) { m_szInitWindow = SIZE{std::max(0, cx), std::max(0, cy)}; }
RECT CPaintManagerUI::GetCaptionRect() const {
  return RECT{Scale(m_rcCaption.left), Scale(m_rcCaption.top), Scale(m_rcCaption.right), Scale(m_rcCaption.bottom)};
}
SIZE CPaintManagerUI::GetMinInfo() const { return SIZE{Scale(m_szMinWindow.cx), Scale(m_szMinWindow.cy)}; }
SIZE CPaintManagerUI::GetMaxInfo() const { return SIZE{Scale(m_szMaxWindow.cx), Scale(m_szMaxWindow.cy)}; }

// A null name or value counts as empty, a value that fails to parse leaves the old setting, and
// unknown names are ignored.
void CPaintManagerUI::SetWindowAttribute(const char* pname, const char* pvalue) {
  const std::string_view name = pname ? pname : "";
  const char* value = pvalue ? pvalue : "";
  SIZE sz;
  RECT rc;
  uint32_t colour = 0;
  if (EqualsNoCase(name, "size")) {
    if (ParseSize(value, &sz)) SetInitSize(sz.cx, sz.cy);
  } else if (EqualsNoCase(name, "caption")) {
    if (ParseRect(value, &rc)) m_rcCaption = rc;
  } else if (EqualsNoCase(name, "sizebox")) {
    if (ParseRect(value, &rc, true)) m_rcSizeBox = rc;
  } else if (EqualsNoCase(name, "mininfo")) {
    if (ParseSize(value, &sz)) m_szMinWindow = sz;
  } else if (EqualsNoCase(name, "maxinfo")) {
    if (ParseSize(value, &sz)) m_szMaxWindow = sz;
  } else if (EqualsNoCase(name, "defaultfontcolor")) {
    if (ParseColor(value, &colour)) m_dwDefaultFontColor = colour;
  } else if (EqualsNoCase(name, "disabledfontcolor")) {
    if (ParseColor(value, &colour)) m_dwDefaultDisabledColor = colour;
  } else if (EqualsNoCase(name, "selectedcolor")) {
    if (ParseColor(value, &colour)) m_dwDefaultSelectedBkColor = colour;
  } else if (EqualsNoCase(name, "tooltipbkcolor")) {
    if (ParseColor(value, &colour)) m_dwToolTipBkColor = colour;
  } else if (EqualsNoCase(name, "tooltiptextcolor")) {
    if (ParseColor(value, &colour)) m_dwToolTipTextColor = colour;
  } else if (EqualsNoCase(name, "tooltipbordercolor")) {
    if (ParseColor(value, &colour)) m_dwToolTipBorderColor = colour;
  } else if (EqualsNoCase(name, "defaultbutton")) {
    m_sDefaultButton = value;
  } else if (EqualsNoCase(name, "tooltiptime")) {
    // A negative time is stored as 0; the tool tip then shows at the next timer tick after hover
    // begins.
    m_nHoverTime = static_cast<unsigned>(std::max(0, ParseInt(value, 500)));
  }
}

// --- DPI ----------------------------------------------------------------------------------------

int CPaintManagerUI::Scale(int value) const {
  // 96 DPI is the unit and returns the value unchanged; at 144 DPI, 10 becomes lround(15.0) = 15,
  // and at 120 DPI, 13 becomes lround(16.25) = 16.
  if (m_nDPI == 96) return value;
  return static_cast<int>(std::lround(value * (m_nDPI / 96.0)));
}

// A DPI outside 48..192 is refused with false, and the current DPI returns true with no work. A
// change bumps the layout generation, drops cached fonts and the tool tip, tells the window, then
// marks the root and every overlay for layout and repaints the whole client.
bool CPaintManagerUI::SetDPI(int dpi) {
  if (dpi < 48 || dpi > 192) return false;
  if (dpi == m_nDPI) return true;
  const int old = m_nDPI;
  m_nDPI = dpi;
  ++m_nLayoutGeneration;
  ResetDPIAssets();
  if (m_pWindow) m_pWindow->OnDpiChanged(old, dpi);
  for (const Overlay& overlay : m_overlays) overlay.root->NeedUpdate();
  if (m_pRoot) m_pRoot->NeedUpdate();
  NeedUpdate();
  Invalidate();
  return true;
}

// Applies the value to each registered manager; one that refuses it keeps its own DPI.
void CPaintManagerUI::SetAllDPI(int dpi) {
  for (CPaintManagerUI* manager : G().managers) manager->SetDPI(dpi);
}

// Cached font descriptions carry a size scaled for the old DPI, and the tool tip's rectangle was
// measured with it, so both are dropped.
void CPaintManagerUI::ResetDPIAssets() {
  ClearFontCache();
  HideToolTip();
}

// --- the control tree ---------------------------------------------------------------------------

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  // A null root is refused.
  if (!root) return false;
  // A different root replaces the old one: overlays close first, m_pRoot is cleared before reaping
  // so the old tree is no longer reachable, every reference to its controls is dropped, and only
  // then is it deleted. Attaching the same root again only re-initialises it.
  if (m_pRoot && m_pRoot != root) {
    CloseAllOverlays();
    CControlUI* old = m_pRoot;
    m_pRoot = nullptr;
    ReapObjects(old);
    delete old;
  }
  m_pRoot = root;
  InitControls(root, nullptr);
  // WM_PAINT sends the windowinit notification once, after the first layout, while this is set.
  m_bFirstLayout = true;
  root->NeedUpdate();
  NeedUpdate();
  Invalidate();
  return true;
}

// Gives the whole subtree this manager and registers each named control under its lower-cased
// name, so FindControl by name ignores ASCII case.
bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
  if (!control) return false;
  // With no parent given, the control keeps the parent it already has.
  control->SetManager(this, parent ? parent : control->GetParent(), true);
  std::vector<CControlUI*> all;
  control->FindControl(CollectInto, &all, UIFIND_ALL);
  for (CControlUI* c : all) {
    const CDuiString name = c->GetName();
    if (name.IsEmpty()) continue;
    m_nameMap.emplace(ToLowerAscii(name.view()), c);
  }
  return true;
}

// Drops every reference the manager keeps to the control and its descendants (focus, hover, click
// capture, tool tip, name entries, timers, option groups, queued async notifications and pending
// own-look repaints). It must run before those controls are freed.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
  if (!control) return;
  std::vector<CControlUI*> all;
  control->FindControl(CollectInto, &all, UIFIND_ALL);
  for (CControlUI* c : all) {
    if (m_pFocus == c) m_pFocus = nullptr;
    if (m_pEventHover == c) m_pEventHover = nullptr;
    if (m_pEventClick == c) m_pEventClick = nullptr;
    if (m_pToolTipControl == c) HideToolTip();
    const CDuiString name = c->GetName();
    if (!name.IsEmpty()) {
      auto it = m_nameMap.find(ToLowerAscii(name.view()));
      // Only an entry that points at this very control is erased, so another control that shares
      // the name keeps its entry.
      if (it != m_nameMap.end() && it->second == c) m_nameMap.erase(it);
    }
    KillTimer(c);
    for (auto& [group, members] : m_optionGroups) {
      members.erase(std::remove(members.begin(), members.end(), c), members.end());
    }
    std::erase_if(m_asyncNotify, [c](const TNotifyUI& n) { return n.pSender == c; });
    std::erase(m_ownLookChanged, c);
  }
}

// Called after a rename with the previous name: the old key is removed only if it still maps to
// this control, then the new name is registered.
void CPaintManagerUI::NameChanged(CControlUI* control, const CDuiString& oldName) {
  if (!oldName.IsEmpty()) {
    auto it = m_nameMap.find(ToLowerAscii(oldName.view()));
    if (it != m_nameMap.end() && it->second == control) m_nameMap.erase(it);
  }
  const CDuiString name = control->GetName();
  if (!name.IsEmpty()) m_nameMap.emplace(ToLowerAscii(name.view()), control);
}

// A null or empty name finds nothing. A miss in the name map falls back to a full search of the
// root and then each overlay, and a hit there is stored in the map for the next lookup.
CControlUI* CPaintManagerUI::FindControl(const char* name) const {
  if (!name || !*name) return nullptr;
  const std::string key = ToLowerAscii(name);
  auto it = m_nameMap.find(key);
  if (it != m_nameMap.end()) return it->second;
  // A name whose first holder went away may still be held by another control.
  std::vector<CControlUI*> all;
  if (m_pRoot) m_pRoot->FindControl(CollectInto, &all, UIFIND_ALL);
  for (const Overlay& overlay : m_overlays) overlay.root->FindControl(CollectInto, &all, UIFIND_ALL);
  for (CControlUI* c : all) {
    if (EqualsNoCase(c->GetName().view(), key)) {
      m_nameMap.emplace(key, c);
      return c;
    }
  }
  return nullptr;
}

// While an overlay is open, only the top overlay can be hit; a point outside it finds nothing, so
// the tree underneath gets no pointer events.
CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
  if (!m_overlays.empty()) {
    const Overlay& top = m_overlays.back();
    if (!PtInRect(top.rc, pt)) return nullptr;
    return top.root->FindControl(FindFromPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
  }
  if (!m_pRoot) return nullptr;
  return m_pRoot->FindControl(FindFromPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

// A null parent means the root; overlays are not searched.
CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* parent, POINT pt) const {
  if (!parent) parent = m_pRoot;
  if (!parent) return nullptr;
  return parent->FindControl(FindFromPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

// Walks the subtree and returns the first case-insensitive match in FindControl's visiting order,
// without using the name map.
CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const char* name) const {
  if (!parent) parent = m_pRoot;
  if (!parent || !name) return nullptr;
  std::vector<CControlUI*> all;
  parent->FindControl(CollectInto, &all, UIFIND_ALL);
  for (CControlUI* c : all) {
    if (EqualsNoCase(c->GetName().view(), name)) return c;
  }
  return nullptr;
}

// The index counts matches in FindSubControlsByClass order; an index out of range gives nullptr.
CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, const char* className, int index) {
  std::vector<CControlUI*> found = FindSubControlsByClass(parent, className);
  if (index < 0 || index >= static_cast<int>(found.size())) return nullptr;
  return found[static_cast<size_t>(index)];
}

std::vector<CControlUI*> CPaintManagerUI::FindSubControlsByClass(CControlUI* parent, const char* className) {
  if (!parent) parent = m_pRoot;
  std::vector<CControlUI*> all, found;
  if (!parent || !className) return found;
  parent->FindControl(CollectInto, &all, UIFIND_ALL);
  for (CControlUI* c : all) {
    if (EqualsNoCase(c->GetClass(), className)) found.push_back(c);
  }
  return found;
}

// --- focus and input ----------------------------------------------------------------------------

void CPaintManagerUI::SetFocus(CControlUI* control) {
  // A hidden or disabled control cannot take the focus and is treated as null, which clears the
  // focus instead.
  if (control == m_pFocus) return;
  if (control && (!control->IsVisible() || !control->IsEnabled())) control = nullptr;
  if (control == m_pFocus) return;
  // The focus is cleared before the killfocus event, and the event's sender is the control gaining
  // focus, or null when none does.
  if (CControlUI* old = m_pFocus) {
    m_pFocus = nullptr;
    TEventUI event;
    event.Type = UIEVENT_KILLFOCUS;
    event.pSender = control;
    DispatchEvent(old, event);
    SendNotify(old, DUI_MSGTYPE_KILLFOCUS);
  }
  // A killfocus handler may already have moved the focus elsewhere.
  if (control && !m_pFocus) {
    m_pFocus = control;
    TEventUI event;
    event.Type = UIEVENT_SETFOCUS;
    event.pSender = control;
    DispatchEvent(control, event);
    SendNotify(control, DUI_MSGTYPE_SETFOCUS);
  }
}

// Cycles the focus through visible, enabled tab stops that accept keyboard input. When the focus
// is not one of them, forward starts at the first stop and backward at the last. Returns false
// only with no root or no stops.
bool CPaintManagerUI::SetNextTabControl(bool forward) {
  if (!m_pRoot) return false;
  std::vector<CControlUI*> all, stops;
  m_pRoot->FindControl(CollectInto, &all, UIFIND_VISIBLE | UIFIND_ENABLED);
  for (CControlUI* c : all) {
    if ((c->GetControlFlags() & UIFLAG_TABSTOP) && c->IsKeyboardEnabled()) stops.push_back(c);
  }
  if (stops.empty()) return false;
  // FindControl visits a container after its children; document order is what Tab follows.
  std::stable_sort(stops.begin(), stops.end(), [](CControlUI* a, CControlUI* b) {
    // Only controls whose vertical extents do not overlap are ordered, by top; others compare
    // equal and keep FindControl order because the sort is stable. A at 0..20 sorts before B at
    // 30..50, while C at 10..30 ties with A.
    if (a->GetPos().top != b->GetPos().top && (a->GetPos().bottom <= b->GetPos().top || b->GetPos().bottom <= a->GetPos().top)) {
      return a->GetPos().top < b->GetPos().top;
    }
    return false;
  });
  const auto it = std::find(stops.begin(), stops.end(), m_pFocus);
  size_t next = 0;
  if (it == stops.end()) {
    next = forward ? 0 : stops.size() - 1;
  } else {
    const size_t at = static_cast<size_t>(it - stops.begin());
    // Wraps at both ends: forward from the last stop goes to 0, and backward from 0 computes (0 +
    // n - 1) % n = n - 1, which avoids unsigned underflow.
    next = forward ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
  }
  SetFocus(stops[next]);
  return true;
}

// Turning input off ends hover with a mouseleave, drops click capture without sending a button-up
// and hides the tool tip; MessageHandler then swallows pointer messages.
void CPaintManagerUI::SetInputEnabled(bool enabled) {
  if (m_bInputEnabled == enabled) return;
  m_bInputEnabled = enabled;
  if (!enabled) {
    SetHover(nullptr, m_ptLastMouse, 0);
    m_pEventClick = nullptr;
    HideToolTip();
  }
}

// Only Ctrl, Shift and Alt are tracked, from key messages and mouse key states; any other key
// reads as up.
bool CPaintManagerUI::IsKeyDown(uint32_t vk) const {
  if (vk == VK_CONTROL) return m_bCtrlDown;
  if (vk == VK_SHIFT) return m_bShiftDown;
  if (vk == VK_MENU) return m_bAltDown;
  return false;
}

// Climbs to the top ancestor and compares it with each overlay root.
bool CPaintManagerUI::IsInOverlay(CControlUI* control) const {
  if (!control) return false;
  while (control->GetParent()) control = control->GetParent();
  for (const Overlay& overlay : m_overlays) {
    if (overlay.root == control) return true;
  }
  return false;
}

// Fills in the sender, a timestamp from the loop clock and, when the caller left it zero, the key
// state from the tracked modifiers, then calls the control's Event.
void CPaintManagerUI::DispatchEvent(CControlUI* control, TEventUI& event) {
  if (!control) return;
  if (!event.pSender) event.pSender = control;
  event.dwTimestamp = static_cast<uint64_t>(GetLoop().GetClock().NowMs());
  if (event.wKeyState == 0) {
    event.wKeyState = static_cast<uint16_t>((m_bCtrlDown ? MK_CONTROL : 0) | (m_bShiftDown ? MK_SHIFT : 0) |
                                            (m_bAltDown ? MK_ALT : 0));
  }
  control->Event(event);
}

// Hover is updated before mouseleave goes out, so leave handlers already see the new value. The
// tool tip is hidden on every change.
void CPaintManagerUI::SetHover(CControlUI* control, POINT pt, uint16_t keyState) {
  if (control == m_pEventHover) return;
  CControlUI* old = m_pEventHover;
  m_pEventHover = control;
  if (old) {
    TEventUI event;
    event.Type = UIEVENT_MOUSELEAVE;
    event.ptMouse = pt;
    event.wKeyState = keyState;
    DispatchEvent(old, event);
  }
  HideToolTip();
  // A leave handler may have moved the hover again; mouseenter goes out only if this control is
  // still the hover.
  if (control && m_pEventHover == control) {
    TEventUI event;
    event.Type = UIEVENT_MOUSEENTER;
    event.ptMouse = pt;
    event.wKeyState = keyState;
    DispatchEvent(control, event);
    // The tool-tip timer is armed only if the control is still hovered after its enter handler and
    // has tool-tip text; ShowToolTip runs after m_nHoverTime milliseconds.
    if (m_pEventHover == control && !control->GetToolTip().IsEmpty()) {
      m_bHoverArmed = true;
      GetLoop().SetTimer(GetTimerTarget(), kToolTipTimer, m_nHoverTime);
    }
  }
}

void CPaintManagerUI::OnMouseMove(POINT pt, uint16_t keyState) {
  m_ptLastMouse = pt;
  // Only Ctrl and Shift come from mouse key states; Alt is tracked from key messages alone.
  m_bCtrlDown = keyState & MK_CONTROL;
  m_bShiftDown = keyState & MK_SHIFT;
  // While a button is held on a control, that control gets every move and hover does not change.
  if (m_pEventClick) {
    TEventUI event;
    event.Type = UIEVENT_MOUSEMOVE;
    event.ptMouse = pt;
    event.wKeyState = keyState;
    DispatchEvent(m_pEventClick, event);
    UpdateCursor();
    return;
  }
  // Hover follows the control under the pointer, or becomes null where there is none.
  CControlUI* control = FindControl(pt);
  SetHover(control, pt, keyState);
  if (control && control == m_pEventHover) {
    TEventUI event;
    event.Type = UIEVENT_MOUSEMOVE;
    event.ptMouse = pt;
    event.wKeyState = keyState;
    DispatchEvent(control, event);
  }
  UpdateCursor();
}

void CPaintManagerUI::OnButtonDown(int type, POINT pt, uint16_t keyState) {
  m_ptLastMouse = pt;
  m_bCtrlDown = keyState & MK_CONTROL;
  m_bShiftDown = keyState & MK_SHIFT;
  HideToolTip();
  if (!m_overlays.empty() && !PtInRect(m_overlays.back().rc, pt)) {
    // A press outside a drop-down or menu closes it and goes no further.
    CloseOverlay(m_overlays.back().root);
    return;
  }
  CControlUI* control = FindControl(pt);
  // Pressing on empty space clears the focus only when no overlay is open.
  if (!control) {
    if (m_overlays.empty()) SetFocus(nullptr);
    return;
  }
  // Controls inside an overlay never take the focus from the window's tree.
  if (!IsInOverlay(control)) SetFocus(control);
  // The focus change may have removed the control; find it again.
  control = FindControl(pt);
  if (!control) return;
  // A left press or double click starts capture; a right press does not, so a right release goes
  // to whatever is under the pointer.
  if (type == UIEVENT_BUTTONDOWN || type == UIEVENT_DBLCLICK) m_pEventClick = control;
  SetHover(control, pt, keyState);
  TEventUI event;
  event.Type = type;
  event.ptMouse = pt;
  event.wKeyState = keyState;
  DispatchEvent(control, event);
}

// A left release goes to the captured control even if the pointer has left it.
void CPaintManagerUI::OnButtonUp(int type, POINT pt, uint16_t keyState) {
  m_ptLastMouse = pt;
  m_bCtrlDown = keyState & MK_CONTROL;
  m_bShiftDown = keyState & MK_SHIFT;
  if (type == UIEVENT_BUTTONUP) {
    CControlUI* control = m_pEventClick;
    m_pEventClick = nullptr;
    if (control) {
      TEventUI event;
      event.Type = UIEVENT_BUTTONUP;
      event.ptMouse = pt;
      event.wKeyState = keyState;
      DispatchEvent(control, event);
    }
    // The pointer may have come to rest over another control while captured.
    CControlUI* now = FindControl(pt);
    SetHover(now, pt, keyState);
    UpdateCursor();
    return;
  }
  // A right release sends rbuttonup to the control under the pointer, then a context-menu event,
  // with the point packed into lParam, to whatever lies there once that handler has run.
  CControlUI* control = FindControl(pt);
  if (!control) return;
  TEventUI event;
  event.Type = UIEVENT_RBUTTONUP;
  event.ptMouse = pt;
  event.wKeyState = keyState;
  DispatchEvent(control, event);
  control = FindControl(pt);
  if (!control) return;
  TEventUI menu;
  menu.Type = UIEVENT_CONTEXTMENU;
  menu.ptMouse = pt;
  menu.wKeyState = keyState;
  menu.lParam = MakeLParam(pt.x, pt.y);
  DispatchEvent(control, menu);
}

void CPaintManagerUI::OnKey(int type, uint32_t key, LParam lParam) {
  // Keys go to the top overlay's root while one is open, otherwise to the focused control; with
  // neither, the key is dropped.
  CControlUI* target = m_overlays.empty() ? m_pFocus : m_overlays.back().root;
  if (!target) return;
  TEventUI event;
  event.Type = type;
  event.chKey = key;
  event.lParam = lParam;
  event.ptMouse = m_ptLastMouse;
  DispatchEvent(target, event);
}

// The captured control, else the hovered one, decides the cursor: the nearest ancestor that has
// one wins, else the arrow.
void CPaintManagerUI::UpdateCursor() {
  if (!m_pPaintTarget) return;
  CControlUI* control = m_pEventClick ? m_pEventClick : m_pEventHover;
  Cursor cursor = Cursor::Arrow;
  for (CControlUI* c = control; c; c = c->GetParent()) {
    if (c->HasCursor()) {
      cursor = c->GetCursor();
      break;
    }
  }
  m_pPaintTarget->SetCursorShape(cursor);
}

// --- repainting and layout ----------------------------------------------------------------------

void AddDirtyPart(std::vector<RECT>& parts, RECT rc) {
  // Empty rectangles are ignored.
  if (rc.IsEmpty()) return;
  // The area two separate paints may waste before one paint of their bounds is cheaper.
  constexpr int64_t kSlackArea = 32 * 32;
  const auto area = [](const RECT& r) { return int64_t{r.Width()} * r.Height(); };
  // The new rectangle absorbs any part it overlaps, or any part whose bounding union wastes at
  // most 32 by 32 pixels, and the scan starts over because the grown rectangle may now reach
  // others. Adding {12,0,22,10} to {0,0,10,10}: 220 <= 100 + 100 + 1024, so they merge into
  // {0,0,22,10}.
  for (bool merged = true; merged;) {
    merged = false;
    for (auto it = parts.begin(); it != parts.end(); ++it) {
      const RECT bounds = UnionRect(*it, rc);
      if (IntersectRect(nullptr, *it, rc) || area(bounds) <= area(*it) + area(rc) + kSlackArea) {
        rc = bounds;
        parts.erase(it);
        merged = true;
        break;
      }
    }
  }
  parts.push_back(rc);
  // Past kMaxDirtyParts parts, all of them collapse into their union.
  if (parts.size() > kMaxDirtyParts) {
    RECT bounds;
    for (const RECT& part : parts) bounds = UnionRect(bounds, part);
    parts.assign(1, bounds);
  }
}

// At most one WM_PAINT is posted at a time; WM_PAINT clears the flag. If posting fails the flag
// stays false, so a later call tries again.
void CPaintManagerUI::PostPaint() {
  if (m_bPaintPosted) return;
  m_bPaintPosted = GetLoop().Post(GetTimerTarget(), WM_PAINT);
}

void CPaintManagerUI::Invalidate() { Invalidate(RECT{0, 0, m_szClient.cx, m_szClient.cy}); }

void CPaintManagerUI::Invalidate(const RECT& rc) {
  RECT clipped;
  // The rectangle is clipped to the client, so area outside adds no part, yet a paint is still
  // posted whenever a root exists.
  if (IntersectRect(&clipped, rc, RECT{0, 0, m_szClient.cx, m_szClient.cy})) AddDirtyPart(m_dirtyParts, clipped);
  if (m_pRoot) PostPaint();
}

// Queues a control that needs only its own look repainted, once, however many calls come; PaintNow
// decides whether it can be painted alone.
void CPaintManagerUI::InvalidateOwnLook(CControlUI* control) {
  if (!control) return;
  if (std::find(m_ownLookChanged.begin(), m_ownLookChanged.end(), control) == m_ownLookChanged.end()) {
    m_ownLookChanged.push_back(control);
  }
  if (m_pRoot) PostPaint();
}

// True only when the control touches no dirty part, no overlay with its 8-pixel shadow and no
// shown tool tip, and lies wholly inside every ancestor's inner area. Later visible siblings that
// overlap it and keep no backdrop are added to over, to be painted on top; any other later overlap
// makes the answer false.
bool CPaintManagerUI::CanPaintAlone(CControlUI* control, const std::vector<RECT>& parts,
                                    std::vector<CControlUI*>& over) const {
  const RECT rc = control->GetPos();
  for (const RECT& part : parts) {
    if (IntersectRect(nullptr, part, rc)) return false;
  }
  // Overlays (with their shadow) and the tool tip are painted over the whole tree.
  for (const Overlay& overlay : m_overlays) {
    const RECT shadowed{overlay.rc.left - 8, overlay.rc.top - 8, overlay.rc.right + 8, overlay.rc.bottom + 8};
    if (IntersectRect(nullptr, shadowed, rc)) return false;
  }
  if (!m_sToolTipShown.IsEmpty() && IntersectRect(nullptr, m_rcToolTip, rc)) return false;
  CControlUI* node = control;
  for (CControlUI* parent = control->GetParent(); parent; node = parent, parent = parent->GetParent()) {
    // Clipped by a parent, or under a border the parent paints after its children.
    RECT inner = parent->GetPos();
    const SIZE round = parent->GetBorderRound();
    if (const int border = parent->GetBorderSize(); border > 0) {
      // The inner area is inset by the border plus the larger round radius: border 1 with round
      // {4,6} insets 7 pixels on every side.
      const int margin = border + std::max(round.cx, round.cy);
      inner = RECT{inner.left + margin, inner.top + margin, inner.right - margin, inner.bottom - margin};
    }
    RECT inside;
    // Fails unless the intersection equals the control's whole rectangle, that is, unless the
    // control lies wholly inside.
    if (!IntersectRect(&inside, inner, rc) || !(inside == rc)) return false;
    IContainerUI* container = parent->AsContainer();
    // Without a container, which children paint after this one cannot be known.
    if (!container) return false;
    // A node the container cannot find gives index -1, so i starts at 0 and the i > 0 test ends
    // the loop at once.
    for (int i = container->GetItemIndex(node) + 1; i > 0 && i < container->GetCount(); ++i) {
      CControlUI* later = container->GetItemAt(i);
      if (!later->IsVisible() || !IntersectRect(nullptr, later->GetPos(), rc)) continue;
      // Only the control's own siblings are painted again after it, and only those that keep
      // no backdrop of their own, which this paint would leave out of date.
      if (parent != control->GetParent() || later->KeepsBackdrop()) return false;
      over.push_back(later);
    }
  }
  return true;
}

void CPaintManagerUI::NeedUpdate() {
  // Only flags the manager; UpdateLayout does the work during the next paint.
  m_bUpdateNeeded = true;
  if (m_pRoot) PostPaint();
}

// Descends to the controls flagged for update; each is laid out again at its present position and
// invalidated, and its subtree is left to that SetPos. Hidden controls and everything below them
// are skipped.
void CPaintManagerUI::LayoutPass(CControlUI* control) {
  if (!control->IsVisible()) return;
  if (control->IsUpdateNeeded()) {
    control->SetPos(control->GetPos(), false);
    control->Invalidate();
    return;
  }
  // Only controls that answer the "IContainer" interface are descended into.
  if (auto* container = static_cast<IContainerUI*>(control->GetInterface("IContainer"))) {
    for (int i = 0; i < container->GetCount(); ++i) LayoutPass(container->GetItemAt(i));
  }
}

void CPaintManagerUI::UpdateLayout() {
  // Runs only after NeedUpdate. When the root is flagged or its rectangle differs from the client
  // it is laid out whole and the client repainted; otherwise only flagged descendants are redone.
  // Each overlay is handled the same way against its own rectangle.
  if (!m_pRoot || !m_bUpdateNeeded) return;
  m_bUpdateNeeded = false;
  const RECT client{0, 0, m_szClient.cx, m_szClient.cy};
  if (m_pRoot->IsUpdateNeeded() || !(m_pRoot->GetPos() == client)) {
    m_pRoot->SetPos(client, false);
    Invalidate();
  } else {
    LayoutPass(m_pRoot);
  }
  for (const Overlay& overlay : m_overlays) {
    if (overlay.root->IsUpdateNeeded() || !(overlay.root->GetPos() == overlay.rc)) {
      overlay.root->SetPos(overlay.rc, false);
      Invalidate(overlay.rc);
    } else {
      LayoutPass(overlay.root);
    }
  }
}

// Paints one rectangle under a clip: an opaque black fill written with the SOURCE operator, then
// the root, each overlay in stack order with its shadow, and the tool tip last.
void CPaintManagerUI::PaintTo(cairo_t* cr, const RECT& rcPaint) {
  cairo_save(cr);
  cairo_rectangle(cr, rcPaint.left, rcPaint.top, rcPaint.Width(), rcPaint.Height());
  cairo_clip(cr);
  // What the tree leaves transparent shows the window's own background, never old pixels.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  if (m_pRoot) m_pRoot->DoPaint(cr, rcPaint);
  for (const Overlay& overlay : m_overlays) {
    RECT overlap;
    // An overlay is skipped when the paint rectangle misses it together with its 8-pixel shadow
    // margin.
    if (!IntersectRect(&overlap, rcPaint, RECT{overlay.rc.left - 8, overlay.rc.top - 8, overlay.rc.right + 8, overlay.rc.bottom + 8})) {
      continue;
    }
    // A soft shadow, a little below the overlay, lifts it off the window.
    for (int i = 1; i <= 6; ++i) {
      // Six translucent rounded rectangles, each larger than the last and reaching further below;
      // the sixth spans left-4, top-2, right+4 and bottom+6 with radius (6+4)*2 = 20, still inside
      // the 8-pixel margin.
      const RECT shadow{overlay.rc.left - i + 2, overlay.rc.top - i + 4, overlay.rc.right + i - 2, overlay.rc.bottom + i};
      CRenderEngine::DrawColor(cr, shadow, 0x0C000000, SIZE{(i + 4) * 2, (i + 4) * 2});
    }
    cairo_save(cr);
    cairo_rectangle(cr, overlay.rc.left, overlay.rc.top, overlay.rc.Width(), overlay.rc.Height());
    cairo_clip(cr);
    // The overlay is clipped to its own rectangle, so its shadow is not painted over.
    overlay.root->DoPaint(cr, rcPaint);
    cairo_restore(cr);
  }
  PaintToolTip(cr);
  cairo_restore(cr);
}

// Lays out, takes the dirty parts and own-look controls, decides which of those can be painted
// alone, trims the parts to the client, paints the parts with PaintTo and each lone control on its
// own rectangle, and hands the surface and every painted rectangle to EndPaint.
void CPaintManagerUI::PaintNow() {
  UpdateLayout();
  std::vector<RECT> parts;
  parts.swap(m_dirtyParts);
  std::vector<CControlUI*> ownLook;
  ownLook.swap(m_ownLookChanged);
  const RECT client{0, 0, m_szClient.cx, m_szClient.cy};
  // Controls that cannot be painted alone become parts like any other; a part that grows may
  // then cover one that could, so this goes round until nothing changes.
  struct Alone {
    CControlUI* control;
    std::vector<CControlUI*> over;
  };
  std::vector<Alone> alone;
  for (bool changed = true; changed;) {
    changed = false;
    alone.clear();
    // A control partly off the client, without a backdrop, or unable to paint alone becomes a
    // dirty part; nulling its slot keeps it out of later rounds.
    for (CControlUI*& control : ownLook) {
      if (!control) continue;
      RECT visible;
      if (!control->IsVisible() || !IntersectRect(&visible, control->GetPos(), client)) {
        control = nullptr;
        continue;
      }
      Alone entry{control, {}};
      if (visible == control->GetPos() && control->HasBackdrop() && CanPaintAlone(control, parts, entry.over)) {
        alone.push_back(std::move(entry));
      } else {
        AddDirtyPart(parts, visible);
        control = nullptr;
        changed = true;
      }
    }
  }
  // The client may have shrunk since a part was added.
  RECT bounds;
  size_t kept = 0;
  for (const RECT& part : parts) {
    RECT visible;
    if (!IntersectRect(&visible, part, client)) continue;
    parts[kept++] = visible;
    bounds = UnionRect(bounds, visible);
  }
  parts.resize(kept);
  for (const Alone& entry : alone) bounds = UnionRect(bounds, entry.control->GetPos());
  // With nothing to paint, returns before the paint counter or last-paint record change.
  if (parts.empty() && alone.empty()) return;
  ++m_nPaintCount;
  // The record is written before the target is asked for a surface, so it describes this paint
  // even if no surface comes.
  m_rcLastPaint = bounds;
  m_lastPaintParts = parts;
  // Without a target or surface, the parts and controls already taken from the queues are not
  // restored, so that area is not repainted until invalidated again.
  cairo_surface_t* surface = m_pPaintTarget ? m_pPaintTarget->BeginPaint() : nullptr;
  if (!surface) return;
  cairo_t* cr = cairo_create(surface);
  for (const RECT& part : parts) PaintTo(cr, part);
  std::vector<RECT> shown = parts;
  for (const Alone& entry : alone) {
    const RECT rc = entry.control->GetPos();
    // A control that repaints itself over its kept backdrop needs only the siblings CanPaintAlone
    // found drawn on top, clipped to its rectangle; otherwise its rectangle gets a full PaintTo.
    if (entry.control->PaintOverBackdrop(cr)) {
      cairo_save(cr);
      cairo_rectangle(cr, rc.left, rc.top, rc.Width(), rc.Height());
      cairo_clip(cr);
      for (CControlUI* later : entry.over) later->DoPaint(cr, rc, nullptr);
      cairo_restore(cr);
    } else {
      PaintTo(cr, rc);
    }
    shown.push_back(rc);
  }
  cairo_destroy(cr);
  // EndPaint receives the dirty parts followed by each lone control's rectangle.
  m_pPaintTarget->EndPaint(surface, shown);
}

// Forces a full layout and paints the whole client into a new ARGB32 surface of at least 1 by 1
// pixels; the caller owns the surface and must destroy it.
cairo_surface_t* CPaintManagerUI::RenderToSurface() {
  NeedUpdate();
  UpdateLayout();
  const int cx = std::max(1, m_szClient.cx), cy = std::max(1, m_szClient.cy);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx, cy);
  cairo_t* cr = cairo_create(surface);
  PaintTo(cr, RECT{0, 0, cx, cy});
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

bool CPaintManagerUI::RenderToPng(const char* path) {
  if (!path || !*path) return false;
  cairo_surface_t* surface = RenderToSurface();
  // Encoded in memory first, so that the file is replaced whole or not at all.
  std::string png;
  const cairo_status_t status = cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  // False for an encoding failure or a failed write, each traced; a null or empty path gives false
  // before anything is rendered.
  if (status != CAIRO_STATUS_SUCCESS || !WriteFileAtomic(path, png)) {
    DebugTrace(std::string("ui: cannot write ") + path);
    return false;
  }
  return true;
}

// --- notifications and filters ------------------------------------------------------------------

namespace {

// The hooks lists of a manager hold each hook once.
template <class T>
bool AddOnce(std::vector<T*>& list, T* item) {
  // A null hook or one already listed is refused with false.
  if (!item || std::find(list.begin(), list.end(), item) != list.end()) return false;
  list.push_back(item);
  return true;
}

template <class T>
bool RemoveFrom(std::vector<T*>& list, T* item) {
  // Removes the first match; false when the hook is not listed.
  const auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) { return AddOnce(m_notifiers, notifier); }
bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) { return RemoveFrom(m_notifiers, notifier); }

// Only builds the message; the other overload stamps it with the pointer and time.
void CPaintManagerUI::SendNotify(CControlUI* control, const char* type, WParam wParam, LParam lParam, bool async) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = control;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, async);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
  // Stamped again when an async message is delivered, so queued messages carry the pointer and
  // time at delivery, not at queueing.
  msg.ptMouse = m_ptLastMouse;
  msg.dwTimestamp = static_cast<uint64_t>(GetLoop().GetClock().NowMs());
  if (async) {
    m_asyncNotify.push_back(msg);
    // Only one WM_UI_ASYNC_NOTIFY is posted until ProcessAsyncNotify clears the flag; if posting
    // fails, the next async message tries again.
    if (!m_bAsyncPosted) m_bAsyncPosted = GetLoop().Post(GetTimerTarget(), WM_UI_ASYNC_NOTIFY);
    return;
  }
  // Walks a copy so notifiers may add or remove others while notified; ones added during delivery
  // do not hear this message.
  const std::vector<INotifyUI*> notifiers = m_notifiers;
  for (INotifyUI* notifier : notifiers) {
    // A notifier removed by an earlier one hears nothing more.
    if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) == m_notifiers.end()) continue;
    notifier->Notify(msg);
  }
}

void CPaintManagerUI::ProcessAsyncNotify() {
  // The flag is cleared and the queue taken first, so messages queued during delivery wait for a
  // fresh post.
  m_bAsyncPosted = false;
  std::vector<TNotifyUI> pending;
  pending.swap(m_asyncNotify);
  for (TNotifyUI& msg : pending) SendNotify(msg, false);
}

// Pre-filters are asked in PreMessageHandler and the others in MessageHandler; each list holds a
// filter once.
bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) { return AddOnce(m_preFilters, filter); }
bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) { return RemoveFrom(m_preFilters, filter); }
bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) { return AddOnce(m_filters, filter); }
bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) { return RemoveFrom(m_filters, filter); }

// --- timers -------------------------------------------------------------------------------------

WindowHandle CPaintManagerUI::GetTimerTarget() {
  // A window handle is the target when there is one. Otherwise a private loop target is made once,
  // under the timer mutex, and its callback runs MessageHandler.
  if (m_hWnd != kNoWindow) return m_hWnd;
  std::lock_guard lock(m_timerMutex);
  if (m_hPrivateTarget == kNoWindow) {
    m_hPrivateTarget = GetLoop().AddTarget([this](uint32_t msg, WParam w, LParam l, bool& handled) -> LResult {
      LResult result = 0;
      handled = MessageHandler(msg, w, l, result);
      return result;
    });
  }
  return m_hPrivateTarget;
}

// Setting the same control and id again reuses its loop id, so the loop timer is set again instead
// of doubled; a new pair takes the next id from m_nextTimerId.
bool CPaintManagerUI::SetTimer(CControlUI* control, uintptr_t id, unsigned elapseMs) {
  if (!control) return false;
  const WindowHandle target = GetTimerTarget();
  uintptr_t windowId = 0;
  {
    std::lock_guard lock(m_timerMutex);
    for (const TimerInfo& t : m_timers) {
      if (t.control == control && t.localId == id) windowId = t.windowId;
    }
    if (windowId == 0) {
      windowId = m_nextTimerId++;
      m_timers.push_back(TimerInfo{control, id, windowId});
    }
  }
  return GetLoop().SetTimer(target, windowId, elapseMs);
}

// Returns false when the control has no timer with that id; the record is removed before the loop
// timer is killed.
bool CPaintManagerUI::KillTimer(CControlUI* control, uintptr_t id) {
  uintptr_t windowId = 0;
  {
    std::lock_guard lock(m_timerMutex);
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
      if (it->control == control && it->localId == id) {
        windowId = it->windowId;
        m_timers.erase(it);
        break;
      }
    }
  }
  if (windowId == 0) return false;
  GetLoop().KillTimer(GetTimerTarget(), windowId);
  return true;
}

// Kills every timer of one control; ReapObjects relies on this. With none, it returns before
// GetTimerTarget could create a private target.
void CPaintManagerUI::KillTimer(CControlUI* control) {
  std::vector<uintptr_t> ids;
  {
    std::lock_guard lock(m_timerMutex);
    for (auto it = m_timers.begin(); it != m_timers.end();) {
      if (it->control == control) {
        ids.push_back(it->windowId);
        it = m_timers.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (ids.empty()) return;
  const WindowHandle target = GetTimerTarget();
  for (uintptr_t id : ids) GetLoop().KillTimer(target, id);
}

bool CPaintManagerUI::HasTimer(CControlUI* control, uintptr_t id) const {
  std::lock_guard lock(m_timerMutex);
  for (const TimerInfo& t : m_timers) {
    if (t.control == control && t.localId == id) return true;
  }
  return false;
}

void CPaintManagerUI::RemoveAllTimers() {
  std::vector<uintptr_t> ids;
  {
    std::lock_guard lock(m_timerMutex);
    for (const TimerInfo& t : m_timers) ids.push_back(t.windowId);
    m_timers.clear();
  }
  if (ids.empty()) return;
  // Uses the stored handles rather than GetTimerTarget, so tearing down never creates a private
  // target.
  const WindowHandle target = m_hWnd != kNoWindow ? m_hWnd : m_hPrivateTarget;
  for (uintptr_t id : ids) GetLoop().KillTimer(target, id);
}

// --- option groups ------------------------------------------------------------------------------

bool CPaintManagerUI::AddOptionGroup(const char* group, CControlUI* control) {
  // Group names ignore ASCII case; a null or empty group, a null control or a control already in
  // the group gives false.
  if (!group || !*group || !control) return false;
  auto& members = m_optionGroups[ToLowerAscii(group)];
  if (std::find(members.begin(), members.end(), control) != members.end()) return false;
  members.push_back(control);
  return true;
}

const std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(const char* group) const {
  if (!group) return nullptr;
  auto it = m_optionGroups.find(ToLowerAscii(group));
  // Returns a pointer into the group table; it stays usable until that group is erased.
  return it == m_optionGroups.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(const char* group, CControlUI* control) {
  if (!group) return;
  auto it = m_optionGroups.find(ToLowerAscii(group));
  if (it == m_optionGroups.end()) return;
  auto& members = it->second;
  members.erase(std::remove(members.begin(), members.end(), control), members.end());
  // A group is erased once empty, so GetOptionGroup then returns null rather than an empty list.
  if (members.empty()) m_optionGroups.erase(it);
}

void CPaintManagerUI::RemoveAllOptionGroups() { m_optionGroups.clear(); }

// --- fonts --------------------------------------------------------------------------------------

void CPaintManagerUI::ClearFontCache() {
  // Each cached description is freed; the next GetFontDesc builds it again from the current
  // TFontInfo.
  for (auto& [id, desc] : m_fontDescs) pango_font_description_free(desc);
  m_fontDescs.clear();
  ++m_nLayoutGeneration;
}

// The size is clamped to 1..400. A shared font goes into the global table and every manager drops
// its cache and repaints; otherwise only this manager changes. A manager's own font beats a shared
// one with the same id.
void CPaintManagerUI::AddFont(int id, const char* face, int size, bool bold, bool underline, bool italic, bool shared) {
  TFontInfo info;
  info.face = face ? face : "";
  info.size = std::clamp(size, 1, 400);
  info.bold = bold;
  info.underline = underline;
  info.italic = italic;
  if (shared) {
    G().sharedFonts[id] = info;
    for (CPaintManagerUI* manager : G().managers) {
      manager->ClearFontCache();
      manager->NeedUpdate();
      manager->Invalidate();
    }
  } else {
    m_fonts[id] = info;
    ClearFontCache();
    NeedUpdate();
    Invalidate();
  }
}

void CPaintManagerUI::SetDefaultFont(const char* face, int size, bool bold, bool underline, bool italic, bool shared) {
  TFontInfo info;
  info.face = face ? face : "";
  info.size = std::clamp(size, 1, 400);
  info.bold = bold;
  info.underline = underline;
  info.italic = italic;
  if (shared) {
    G().sharedDefault = info;
    G().hasSharedDefault = true;
    for (CPaintManagerUI* manager : G().managers) {
      manager->ClearFontCache();
      manager->NeedUpdate();
      manager->Invalidate();
    }
  } else {
    m_defaultFont = info;
    m_bHasDefaultFont = true;
    ClearFontCache();
    NeedUpdate();
    Invalidate();
  }
}

// The non-shared form clears this manager's fonts and default; neither form asks for layout or
// repaint.
void CPaintManagerUI::RemoveAllFonts(bool shared) {
  if (shared) {
    RemoveAllSharedFonts();
    return;
  }
  m_fonts.clear();
  m_bHasDefaultFont = false;
  ClearFontCache();
}

void CPaintManagerUI::RemoveAllSharedFonts() {
  G().sharedFonts.clear();
  G().hasSharedDefault = false;
  for (CPaintManagerUI* manager : G().managers) manager->ClearFontCache();
}

// Lookup order is own id, shared id, own default, shared default, then the built-in font. A
// negative id skips the id lookups, so GetFontDesc(-1) is the default font.
const TFontInfo* CPaintManagerUI::GetFontInfo(int id) const {
  if (id >= 0) {
    auto it = m_fonts.find(id);
    if (it != m_fonts.end()) return &it->second;
    auto shared = G().sharedFonts.find(id);
    if (shared != G().sharedFonts.end()) return &shared->second;
  }
  if (m_bHasDefaultFont) return &m_defaultFont;
  if (G().hasSharedDefault) return &G().sharedDefault;
  static const TFontInfo builtin = BuiltinDefaultFont();
  return &builtin;
}

// Descriptions are cached per id in this manager; the absolute size is the stored size times
// GetScale() in Pango units. Underline is not part of the description and is read from TFontInfo
// by IsFontUnderline.
const PangoFontDescription* CPaintManagerUI::GetFontDesc(int id) {
  auto it = m_fontDescs.find(id);
  if (it != m_fontDescs.end()) return it->second;
  const TFontInfo* info = GetFontInfo(id);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, info->face.empty() ? "Noto Sans" : info->face.c_str());
  pango_font_description_set_absolute_size(desc, info->size * GetScale() * PANGO_SCALE);
  pango_font_description_set_weight(desc, info->bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, info->italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  m_fontDescs[id] = desc;
  return desc;
}

bool CPaintManagerUI::IsFontUnderline(int id) const { return GetFontInfo(id)->underline; }

// --- pictures -----------------------------------------------------------------------------------

namespace {

// The cache key's path part for a file, as GetImageEx makes it.
std::string ImageCachePath(const char* file) {
  // The resource manager may map the name to an indexed path; the result then goes through
  // ResolvePath, so the same file always gives the same key.
  const char* indexed = CResourceManager::GetInstance()->GetImagePath(file);
  return CPaintManagerUI::ResolvePath(indexed ? indexed : file);
}

// Keys are the path, then "|" and the mask for masked copies.
bool IsKeyOf(const std::string& key, const std::string& path) {
  // A key belongs to a path when it equals it or continues with "|": "a.png" owns "a.png" and
  // "a.png|00FF00FF", but not "a.png2".
  return key.compare(0, path.size(), path) == 0 && (key.size() == path.size() || key[path.size()] == '|');
}

}  // namespace

// Loads PNG files through cairo and caches them per path and mask. A failed load is cached with a
// null surface, so later calls return nullptr without reading the file again.
const TImageInfo* CPaintManagerUI::GetImageEx(const char* file, uint32_t mask, bool hasMask) {
  if (!file || !*file) return nullptr;
  const std::string path = ImageCachePath(file);
  char maskKey[16] = "";
  // 16 bytes hold the "|", eight hex digits and the terminator.
  if (hasMask) std::snprintf(maskKey, sizeof maskKey, "|%08X", mask);
  const std::string key = path + maskKey;
  auto& images = G().images;
  auto it = images.find(key);
  if (it != images.end()) return it->second.surface ? &it->second : nullptr;

  TImageInfo info;
  cairo_surface_t* loaded = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(loaded) != CAIRO_STATUS_SUCCESS) {
    DebugTrace("ui: cannot load image " + path + ": " + cairo_status_to_string(cairo_surface_status(loaded)));
    cairo_surface_destroy(loaded);
    images.emplace(key, info);  // remembered, so a missing picture costs one look only
    return nullptr;
  }
  // Keep every picture as premultiplied ARGB so that masks and tints work the same way.
  const int w = cairo_image_surface_get_width(loaded), h = cairo_image_surface_get_height(loaded);
  // Painting with SOURCE onto a fresh ARGB32 surface gives every cached picture the same pixel
  // format, whatever format the PNG loaded in.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_surface(cr, loaded, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(loaded);
  if (hasMask) {
    // Cairo needs a flush before raw pixel access and mark_dirty after it.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
      for (int x = 0; x < w; ++x) {
        // Every fully opaque pixel whose colour equals the mask's low 24 bits becomes fully
        // transparent; the mask's top byte is ignored. With mask 0xFF00FF, pixel 0xFFFF00FF
        // becomes 0, while a half-transparent pixel of the same colour is kept.
        if ((row[x] & 0x00FFFFFF) == (mask & 0x00FFFFFF) && (row[x] >> 24) == 0xFF) row[x] = 0;
      }
    }
    cairo_surface_mark_dirty(surface);
  }
  info.surface = surface;
  info.width = w;
  info.height = h;
  // The key was missed above, so emplace inserts and the returned pointer is the new entry, valid
  // until ReleaseImage or RemoveAllImages erases it.
  auto [inserted, added] = images.emplace(key, info);
  (void)added;
  return &inserted->second;
}

// Removes the plain entry and every masked copy of a file, destroying their surfaces; pointers
// GetImageEx gave for them are no longer usable.
void CPaintManagerUI::ReleaseImage(const char* file) {
  if (!file || !*file) return;
  const std::string path = ImageCachePath(file);
  auto& images = G().images;
  // lower_bound plus the prefix test visits every key that starts with the path; keys such as
  // "a.png2" that share the prefix are skipped by IsKeyOf.
  for (auto it = images.lower_bound(path); it != images.end() && it->first.compare(0, path.size(), path) == 0;) {
    if (!IsKeyOf(it->first, path)) {
      ++it;
      continue;
    }
    if (it->second.surface) cairo_surface_destroy(it->second.surface);
    it = images.erase(it);
  }
}

bool CPaintManagerUI::IsImageLoaded(const char* file) {
  if (!file || !*file) return false;
  // Only the unmasked entry is checked, and a remembered failed load counts as not loaded.
  const auto found = G().images.find(ImageCachePath(file));
  return found != G().images.end() && found->second.surface != nullptr;
}

void CPaintManagerUI::RemoveAllImages() {
  for (auto& [key, info] : G().images) {
    if (info.surface) cairo_surface_destroy(info.surface);
  }
  G().images.clear();
}

// --- defaults and styles ------------------------------------------------------------------------

namespace {

using NamedLists = std::map<std::string, std::string>;

// A window's own entry wins over the one shared by all windows; names compare without case.
const char* FindNamedList(const NamedLists& own, const NamedLists& shared, const char* name) {
  // A null name finds nothing; the key is lower-cased before both tables are searched.
  if (!name) return nullptr;
  const std::string key = ToLowerAscii(name);
  for (const NamedLists* lists : {&own, &shared}) {
    auto it = lists->find(key);
    if (it != lists->end()) return it->second.c_str();
  }
  return nullptr;
}

}  // namespace

// Null arguments are ignored; a later call with the same name, in any case, replaces the list.
void CPaintManagerUI::AddDefaultAttributeList(const char* controlName, const char* list, bool shared) {
  if (!controlName || !list) return;
  (shared ? G().sharedDefaults : m_defaults)[ToLowerAscii(controlName)] = list;
}

const char* CPaintManagerUI::GetDefaultAttributeList(const char* controlName) const {
  return FindNamedList(m_defaults, G().sharedDefaults, controlName);
}

void CPaintManagerUI::AddStyle(const char* name, const char* list, bool shared) {
  if (!name || !list) return;
  (shared ? G().sharedStyles : m_styles)[ToLowerAscii(name)] = list;
}

const char* CPaintManagerUI::GetStyle(const char* name) const {
  return FindNamedList(m_styles, G().sharedStyles, name);
}

// --- overlays -----------------------------------------------------------------------------------

void CPaintManagerUI::PushOverlay(CControlUI* root, const RECT& rc, std::function<void()> onClose, bool owned) {
  // Hover and the tool tip end before the overlay opens, since pointer lookups then only see it.
  // Its named controls join this manager's name map, it is laid out at once at its rectangle, and
  // the area plus an 8-pixel shadow margin is repainted.
  if (!root) return;
  SetHover(nullptr, m_ptLastMouse, 0);
  HideToolTip();
  m_overlays.push_back(Overlay{root, rc, std::move(onClose), owned});
  InitControls(root, nullptr);
  root->SetPos(rc, false);
  Invalidate(RECT{rc.left - 8, rc.top - 8, rc.right + 8, rc.bottom + 8});
}

void CPaintManagerUI::MoveOverlay(CControlUI* root, const RECT& rc) {
  // Both the old and the new area, each with its shadow margin, are repainted.
  for (Overlay& overlay : m_overlays) {
    if (overlay.root != root) continue;
    Invalidate(RECT{overlay.rc.left - 8, overlay.rc.top - 8, overlay.rc.right + 8, overlay.rc.bottom + 8});
    overlay.rc = rc;
    root->SetPos(rc, false);
    Invalidate(RECT{rc.left - 8, rc.top - 8, rc.right + 8, rc.bottom + 8});
  }
}

void CPaintManagerUI::CloseOverlay(CControlUI* root) {
  // The overlay leaves the stack before onClose runs, so the callback already sees it gone. Its
  // controls are reaped at once, but an owned root is deleted later through the cleanup queue, not
  // while its own event handler may still be running.
  auto it = std::find_if(m_overlays.begin(), m_overlays.end(), [root](const Overlay& o) { return o.root == root; });
  if (it == m_overlays.end()) return;
  Overlay overlay = std::move(*it);
  m_overlays.erase(it);
  Invalidate(RECT{overlay.rc.left - 8, overlay.rc.top - 8, overlay.rc.right + 8, overlay.rc.bottom + 8});
  if (overlay.onClose) overlay.onClose();
  ReapObjects(overlay.root);
  if (overlay.owned) AddDelayedCleanup(overlay.root);
  // What lies under the pointer now may be hot again.
  if (m_pRoot && m_bInputEnabled && m_overlays.empty() && PtInRect(RECT{0, 0, m_szClient.cx, m_szClient.cy}, m_ptLastMouse)) {
    SetHover(FindControl(m_ptLastMouse), m_ptLastMouse, 0);
  }
}

void CPaintManagerUI::CloseAllOverlays() {
  while (!m_overlays.empty()) CloseOverlay(m_overlays.back().root);
}

// A control already queued is ignored; each new one posts a cleanup message, and MessageHandler
// also empties the queue after most input.
void CPaintManagerUI::AddDelayedCleanup(CControlUI* control) {
  if (!control) return;
  if (std::find(m_delayedCleanup.begin(), m_delayedCleanup.end(), control) != m_delayedCleanup.end()) return;
  m_delayedCleanup.push_back(control);
  GetLoop().Post(GetTimerTarget(), WM_UI_CLEANUP);
}

void CPaintManagerUI::ProcessDelayedCleanup() {
  // Deleting controls may queue more of them, so the queue is emptied again until nothing is left.
  while (!m_delayedCleanup.empty()) {
    std::vector<CControlUI*> pending;
    pending.swap(m_delayedCleanup);
    for (CControlUI* control : pending) delete control;
  }
}

// --- tool tips ----------------------------------------------------------------------------------

void CPaintManagerUI::HideToolTip() {
  if (m_bHoverArmed) {
    m_bHoverArmed = false;
    // The timer is killed only if a target already exists, so hiding never creates a private
    // target.
    if (m_hWnd != kNoWindow || m_hPrivateTarget != kNoWindow) GetLoop().KillTimer(GetTimerTarget(), kToolTipTimer);
  }
  if (m_sToolTipShown.IsEmpty()) return;
  Invalidate(m_rcToolTip);
  m_sToolTipShown.Empty();
  m_pToolTipControl = nullptr;
  m_rcToolTip = RECT{};
}

// Shows the hovered control's tool tip unless a button is held. The text is word-wrapped to 320
// scaled pixels, padded 8 by 5, and placed 12 right of and 20 below the pointer. One too wide
// moves left but not past 0: client width 800, pointer x 780 and width 100 give x 792, then 700.
// One too tall goes above the pointer.
void CPaintManagerUI::ShowToolTip() {
  m_bHoverArmed = false;
  GetLoop().KillTimer(GetTimerTarget(), kToolTipTimer);
  CControlUI* control = m_pEventHover;
  if (!control || m_pEventClick) return;
  const CDuiString text = control->GetToolTip();
  if (text.IsEmpty()) return;
  const PangoFontDescription* font = GetFontDesc(-1);
  const int maxWidth = Scale(320);
  SIZE size = CRenderEngine::MeasureText(text.view(), font, false, DT_WORDBREAK, maxWidth,
                                         CResourceManager::GetInstance()->GetTextLanguage());
  const int padX = Scale(8), padY = Scale(5);
  const int w = size.cx + 2 * padX, h = size.cy + 2 * padY;
  int x = m_ptLastMouse.x + Scale(12), y = m_ptLastMouse.y + Scale(20);
  if (x + w > m_szClient.cx) x = std::max(0, m_szClient.cx - w);
  if (y + h > m_szClient.cy) y = std::max(0, m_ptLastMouse.y - h - Scale(4));
  m_rcToolTip = RECT{x, y, x + w, y + h};
  m_sToolTipShown = text;
  m_pToolTipControl = control;
  Invalidate(m_rcToolTip);
}

// Paints a rounded background, a 1-pixel border and the text, inset by the same padding
// ShowToolTip measured with.
void CPaintManagerUI::PaintToolTip(cairo_t* cr) {
  if (m_sToolTipShown.IsEmpty()) return;
  const SIZE round{Scale(8), Scale(8)};
  CRenderEngine::DrawColor(cr, m_rcToolTip, m_dwToolTipBkColor, round);
  CRenderEngine::DrawBorder(cr, m_rcToolTip, RECT{1, 1, 1, 1}, m_dwToolTipBorderColor, round);
  RECT text = m_rcToolTip;
  text.Deflate(RECT{Scale(8), Scale(5), Scale(8), Scale(5)});
  CRenderEngine::DrawText(cr, text, m_sToolTipShown.view(), m_dwToolTipTextColor, GetFontDesc(-1), false,
                          DT_WORDBREAK, CResourceManager::GetInstance()->GetTextLanguage());
}

// --- messages -----------------------------------------------------------------------------------

bool CPaintManagerUI::PreMessageHandler(uint32_t uMsg, WParam wParam, LParam lParam, LResult& lRes) {
  // Pre-filters are asked first, over a copy of the list; the first one that reports handled
  // decides the result.
  for (IMessageFilterUI* filter : std::vector<IMessageFilterUI*>(m_preFilters)) {
    bool handled = false;
    const LResult result = filter->MessageHandler(uMsg, wParam, lParam, handled);
    if (handled) {
      lRes = result;
      return true;
    }
  }
  switch (uMsg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      // Modifiers are tracked before the input check, so their state stays right while input is
      // off.
      const bool down = uMsg == WM_KEYDOWN || uMsg == WM_SYSKEYDOWN;
      if (wParam == VK_CONTROL) m_bCtrlDown = down;
      if (wParam == VK_SHIFT) m_bShiftDown = down;
      if (wParam == VK_MENU) m_bAltDown = down;
      if (!m_bInputEnabled) {
        lRes = 0;
        return true;
      }
      // While an overlay is open every key goes to it, and controls queued for deletion are freed
      // right after, since a key may close the overlay.
      if (!m_overlays.empty()) {
        OnKey(down ? UIEVENT_KEYDOWN : UIEVENT_KEYUP, static_cast<uint32_t>(wParam), lParam);
        ProcessDelayedCleanup();
        return true;
      }
      // Tab without Ctrl or Alt moves the focus, backwards with Shift.
      if (down && wParam == VK_TAB && !m_bCtrlDown && !m_bAltDown) {
        SetNextTabControl(!m_bShiftDown);
        return true;
      }
      // A focused edit takes its keys first, as a native edit box would; Escape stays with the
      // window so that dialogs can still be dismissed.
      if (m_pFocus && m_pFocus->GetInterface("Edit") && wParam != VK_ESCAPE) {
        OnKey(down ? UIEVENT_KEYDOWN : UIEVENT_KEYUP, static_cast<uint32_t>(wParam), lParam);
        return true;
      }
      // Any other key is left to MessageHandler.
      return false;
    }
    case WM_CHAR:
      if (!m_bInputEnabled) return true;
      // Characters go to an open overlay or a focused edit; otherwise they are left to
      // MessageHandler.
      if (!m_overlays.empty() || (m_pFocus && m_pFocus->GetInterface("Edit"))) {
        OnKey(UIEVENT_CHAR, static_cast<uint32_t>(wParam), lParam);
        return true;
      }
      return false;
    default:
      return false;
  }
}

bool CPaintManagerUI::MessageHandler(uint32_t uMsg, WParam wParam, LParam lParam, LResult& lRes) {
  // Filters run first over a copy of the list, so they may add or remove themselves while asked;
  // the first one that reports handled ends the message with its result.
  for (IMessageFilterUI* filter : std::vector<IMessageFilterUI*>(m_filters)) {
    bool handled = false;
    const LResult result = filter->MessageHandler(uMsg, wParam, lParam, handled);
    if (handled) {
      lRes = result;
      return true;
    }
  }
  lRes = 0;
  // Pointer messages in this id range are swallowed while input is off.
  const bool pointer = uMsg >= WM_MOUSEMOVE && uMsg <= WM_MOUSEWHEEL;
  if (pointer && !m_bInputEnabled) return true;
  const POINT pt = PointFromLParam(lParam);
  // Every message is decoded as a pointer message, but only the pointer cases use the point and
  // the key state from wParam's low word.
  const auto keys = static_cast<uint16_t>(wParam & 0xFFFF);
  switch (uMsg) {
    case WM_PAINT: {
      // The flag is cleared first, so invalidations made during layout or paint post a fresh
      // WM_PAINT.
      m_bPaintPosted = false;
      if (!m_pRoot) return true;
      // Without a paint target, a paint goes ahead only for a manager that also has no window.
      const bool shown = m_pPaintTarget ? m_pPaintTarget->IsShown() : m_pWindow == nullptr;
      if (!shown) return true;
      UpdateLayout();
      // windowinit goes out once, after the first layout, and layout runs again because its
      // handlers may change the tree.
      if (m_bFirstLayout && m_pWindow) {
        m_bFirstLayout = false;
        SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWINIT);
        UpdateLayout();
      }
      PaintNow();
      return true;
    }
    case WM_SIZE:
      // The low and high words of lParam give the client width and height; returning false lets
      // the window's own size handling run too.
      SetClientSize(SIZE{LoWordSigned(lParam) & 0xFFFF, HiWordSigned(lParam) & 0xFFFF});
      if (m_pRoot) SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWSIZE);
      return false;
    case WM_TIMER: {
      // The tool-tip delay is checked before the control timers.
      if (wParam == kToolTipTimer) {
        ShowToolTip();
        return true;
      }
      CControlUI* control = nullptr;
      uintptr_t localId = 0;
      {
        std::lock_guard lock(m_timerMutex);
        for (const TimerInfo& t : m_timers) {
          // Maps the loop id back to the control and the id that control gave SetTimer.
          if (t.windowId == wParam) {
            control = t.control;
            localId = t.localId;
          }
        }
      }
      // A timer id the manager does not know is left unhandled.
      if (!control) return false;
      TEventUI event;
      event.Type = UIEVENT_TIMER;
      event.wParam = localId;
      event.lParam = lParam;
      DispatchEvent(control, event);
      ProcessDelayedCleanup();
      return true;
    }
    case WM_UI_ASYNC_NOTIFY:
      ProcessAsyncNotify();
      return true;
    case WM_UI_CLEANUP:
      ProcessDelayedCleanup();
      return true;
    case WM_MOUSEMOVE:
      OnMouseMove(pt, keys);
      break;
    case WM_LBUTTONDOWN:
      OnButtonDown(UIEVENT_BUTTONDOWN, pt, keys);
      break;
    case WM_LBUTTONDBLCLK:
      OnButtonDown(UIEVENT_DBLCLICK, pt, keys);
      break;
    case WM_LBUTTONUP:
      OnButtonUp(UIEVENT_BUTTONUP, pt, keys);
      break;
    case WM_RBUTTONDOWN:
      OnButtonDown(UIEVENT_RBUTTONDOWN, pt, keys);
      break;
    case WM_RBUTTONUP:
      OnButtonUp(UIEVENT_RBUTTONUP, pt, keys);
      break;
    case WM_MOUSEWHEEL: {
      m_ptLastMouse = pt;
      HideToolTip();
      CControlUI* control = FindControl(pt);
      if (!control) return true;
      TEventUI event;
      event.Type = UIEVENT_SCROLLWHEEL;
      event.ptMouse = pt;
      event.wKeyState = keys;
      // The signed wheel delta in wParam's high word travels in lParam: a high word of 0xFF88
      // gives -120.
      event.lParam = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
      DispatchEvent(control, event);
      break;
    }
    case WM_MOUSELEAVE:
      // While a button is held the hover stays until its release.
      if (!m_pEventClick) SetHover(nullptr, m_ptLastMouse, 0);
      HideToolTip();
      return false;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Keys reach this point only when PreMessageHandler passed them on; they go to the focused
      // control.
      if (!m_bInputEnabled || !m_pFocus) return false;
      OnKey(UIEVENT_KEYDOWN, static_cast<uint32_t>(wParam), lParam);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (!m_bInputEnabled || !m_pFocus) return false;
      OnKey(UIEVENT_KEYUP, static_cast<uint32_t>(wParam), lParam);
      break;
    case WM_CHAR:
      if (!m_bInputEnabled || !m_pFocus) return false;
      OnKey(UIEVENT_CHAR, static_cast<uint32_t>(wParam), lParam);
      break;
    case WM_KILLFOCUS:
      // The window lost the keyboard: drop-downs and captures end, as with native pop-ups.
      m_pEventClick = nullptr;
      // Closing every overlay runs their onClose callbacks and queues owned roots for deletion.
      CloseAllOverlays();
      HideToolTip();
      return false;
    default:
      return false;
  }
  // After any handled input, controls queued for deletion during dispatch are freed, now that no
  // event handler is running.
  ProcessDelayedCleanup();
  return true;
}

}  // namespace vantor::ui
