/*
 * Builds pop-up menus from layout XML and shows each one as an overlay of its owner window's
 * CPaintManagerUI, with at most one open menu per manager. CMenuWnd::CreateMenu builds the tree
 * through a builder callback that makes the menu's own controls, then sizes the menu and keeps it
 * inside the client area. It records the menu in a process-wide map and pushes it as an owned
 * overlay. Rows pass clicks and hover to their CMenuUI, which also turns keys into selection moves
 * or a choice. Choose posts the chosen row's data to a target window, and closing the overlay
 * drops the map entry and deletes the CMenuWnd.
 */
#include "ui/ui_menu.h"

#include <algorithm>
#include <map>

#include "base/debug_trace.h"
#include "ui/ui_builder.h"
#include "ui/ui_manager.h"
#include "ui/ui_resource.h"

namespace vantor::ui {

namespace {

// Maps each manager to its open menu. An entry is added just before the overlay is pushed and
// erased by that overlay's close handler.
std::map<CPaintManagerUI*, CMenuWnd*>& OpenMenus() {
  static std::map<CPaintManagerUI*, CMenuWnd*> menus;
  return menus;
}

class MenuBuilderCallback : public IDialogBuilderCallback {
 public:
  explicit MenuBuilderCallback(CMenuWnd* menu) : menu_(menu) {}
  CControlUI* CreateControl(const char* tag) override {
    if (EqualsNoCase(tag, "Menu")) return new CMenuUI(menu_);
    if (EqualsNoCase(tag, "MenuElement")) return new CMenuElementUI;
    // A separator is an ordinary element with line set, which also disables it, so keyboard moves
    // and Choose pass over it.
    if (EqualsNoCase(tag, "MenuSeparator")) {
      auto* line = new CMenuElementUI;
      line->SetAttribute("line", "true");
      return line;
    }
    return nullptr;
  }

 private:
  CMenuWnd* menu_;
};

}  // namespace

// --- CMenuElementUI -----------------------------------------------------------------------------

const char* CMenuElementUI::GetClass() const { return "MenuElementUI"; }

void* CMenuElementUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "MenuElement")) return this;
  return CListLabelElementUI::GetInterface(name);
}

void CMenuElementUI::SetChecked(bool checked) {
  m_bChecked = checked;
  Invalidate();
}

// Separators ask for no width and a fixed scaled height; other rows measure as list labels.
SIZE CMenuElementUI::EstimateSize(SIZE szAvailable) {
  if (m_bLine) return SIZE{0, Scale(9)};
  return CListLabelElementUI::EstimateSize(szAvailable);
}

void CMenuElementUI::DoEvent(TEventUI& event) {
  // A separator swallows every event except key-downs, which still reach the menu so the arrow
  // keys keep working.
  if (m_bLine) {
    if (event.Type == UIEVENT_KEYDOWN && m_pOwner) m_pOwner->DoEvent(event);
    return;
  }
  switch (event.Type) {
    // Nothing happens on a press. A release chooses the row only if it lands inside the row, with
    // either button.
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
    case UIEVENT_DBLCLICK:
    case UIEVENT_CONTEXTMENU:
      return;
    case UIEVENT_BUTTONUP:
    case UIEVENT_RBUTTONUP:
      if (IsEnabled() && PtInRect(m_rcItem, event.ptMouse) && m_pOwner) m_pOwner->OnItemClick(m_iIndex);
      return;
    case UIEVENT_MOUSEENTER:
      // Pointer and keys share one highlight: the hot row is the selected one.
      if (IsEnabled() && m_pOwner) m_pOwner->SelectItem(m_iIndex, false, false);
      return;
    // Leaving is not passed on, so the row stays selected until another row is entered or a key
    // moves the selection.
    case UIEVENT_MOUSELEAVE:
      return;
    default:
      break;
  }
  CListLabelElementUI::DoEvent(event);
}

void CMenuElementUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n = name ? name : "";
  if (EqualsNoCase(n, "line")) {
    m_bLine = ParseBool(value ? value : "");
    if (m_bLine) SetEnabled(false);
  } else if (EqualsNoCase(n, "checked")) {
    SetChecked(ParseBool(value ? value : ""));
  } else if (EqualsNoCase(n, "icon")) {
    m_sIcon = value;
  } else {
    CListLabelElementUI::SetAttribute(name, value);
  }
}

bool CMenuElementUI::DoPaint(cairo_t* cr, const RECT& rcPaint, CControlUI* stopControl) {
  if (m_bLine) {
    // Draws a one-pixel line across the middle, inset Scale(8) at each end, in the list's line
    // colour or a fallback when that is 0.
    if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return true;
    TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
    const uint32_t colour = info && info->dwLineColor ? info->dwLineColor : 0xFF323744;
    const int y = (m_rcItem.top + m_rcItem.bottom) / 2;
    CRenderEngine::DrawColor(cr, RECT{m_rcItem.left + Scale(8), y, m_rcItem.right - Scale(8), y + 1}, colour);
    return true;
  }
  CListLabelElementUI::DoPaint(cr, rcPaint, stopControl);
  if (!m_sIcon.IsEmpty()) DrawImage(cr, m_sIcon);
  // With s = 4 the tick runs from (cx-4, cy) down to (cx-1.33, cy+2.8) and up to (cx+4, cy-3.2),
  // where cx lies Scale(18) in from the right edge.
  if (m_bChecked) {
    // A tick at the right end.
    TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
    const uint32_t colour = info && info->dwSelectedTextColor ? info->dwSelectedTextColor : 0xFFFF5A1F;
    const double cx = m_rcItem.right - Scale(18), cy = (m_rcItem.top + m_rcItem.bottom) / 2.0, s = Scale(4);
    cairo_save(cr);
    CRenderEngine::SetSourceColor(cr, colour);
    cairo_set_line_width(cr, Scale(2));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx - s, cy);
    cairo_line_to(cr, cx - s / 3, cy + s * 0.7);
    cairo_line_to(cr, cx + s, cy - s * 0.8);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  return true;
}

// --- CMenuUI ------------------------------------------------------------------------------------

void* CMenuUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "Menu")) return this;
  return CListUI::GetInterface(name);
}

void CMenuUI::SetAttribute(const char* name, const char* value) {
  // A negative width becomes 0, and 0 makes CreateMenu size the menu to its widest text.
  if (EqualsNoCase(name ? name : "", "width")) m_nWidth = std::max(0, ParseInt(value ? value : ""));
  else CListUI::SetAttribute(name, value);
}

void CMenuUI::OnItemClick(int index) {
  // Rows that are not menu elements yield nullptr here, so clicking them chooses nothing.
  if (auto* item = static_cast<CMenuElementUI*>(GetItemAt(index) ? GetItemAt(index)->GetInterface("MenuElement") : nullptr)) {
    m_pMenu->Choose(item);
  }
}

void CMenuUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_KEYDOWN) {
    auto selectable = [this](int i) {
      CControlUI* c = GetItemAt(i);
      return c && c->IsVisible() && c->IsEnabled();
    };
    const int count = GetCount();
    int target = -1;
    switch (event.chKey) {
      case VK_ESCAPE:
        m_pMenu->Close();
        return;
      case VK_RETURN:
      case VK_SPACE:
        if (m_iCurSel >= 0) OnItemClick(m_iCurSel);
        return;
      case VK_UP:
        // Searches upward from the row above the selection, or from the last row when none is
        // selected. With 5 rows, row 2 selected and row 1 disabled, the search lands on 0. If no
        // row qualifies the selection stays put and never wraps.
        for (int i = (m_iCurSel < 0 ? count : m_iCurSel) - 1; i >= 0 && target < 0; --i) target = selectable(i) ? i : -1;
        break;
      case VK_DOWN:
        for (int i = m_iCurSel + 1; i < count && target < 0; ++i) target = selectable(i) ? i : -1;
        break;
      default:
        return;
    }
    if (target >= 0) SelectItem(target, false, false);
    return;
  }
  // Key-ups and characters stop here instead of reaching the list.
  if (event.Type == UIEVENT_KEYUP || event.Type == UIEVENT_CHAR) return;
  CListUI::DoEvent(event);
}

// --- CMenuWnd -----------------------------------------------------------------------------------

CMenuWnd* CMenuWnd::GetMenu(CPaintManagerUI* owner) {
  auto it = OpenMenus().find(owner);
  return it == OpenMenus().end() ? nullptr : it->second;
}

CMenuWnd* CMenuWnd::CreateMenu(CPaintManagerUI* owner, const char* xml, POINT pt, unsigned align, WindowHandle target) {
  if (!owner) return nullptr;
  // Closing the previous menu deletes it through its overlay's close handler, which keeps one menu
  // per manager.
  if (CMenuWnd* previous = GetMenu(owner)) previous->Close();

  auto* menu = new CMenuWnd;
  menu->m_pOwner = owner;
  menu->m_hTarget = target != kNoWindow ? target : owner->GetPaintWindow();
  MenuBuilderCallback callback(menu);
  CDialogBuilder builder;
  CControlUI* root = builder.Create(xml, nullptr, &callback, owner);
  // The root must be a Menu. Otherwise both the built tree and the new CMenuWnd are deleted and
  // nullptr is returned.
  auto* body = root ? static_cast<CMenuUI*>(root->GetInterface("Menu")) : nullptr;
  if (!body) {
    DebugTrace("ui: menu not built: " + (root ? std::string("its root is not <Menu>") : builder.GetLastError()));
    delete root;
    delete menu;
    return nullptr;
  }
  menu->m_pRoot = body;

  // Size: the layout's width, or wide enough for the longest item.
  const RECT inset = body->GetInset();
  // The height adds each shown row's estimate to the insets, using Scale(32) for rows that
  // estimate 0 or less. The text is measured in the list's font.
  int width = owner->Scale(body->GetMenuWidth());
  int height = inset.top + inset.bottom;
  int textWidth = 0;
  TListInfoUI* info = body->GetListInfo();
  for (int i = 0; i < body->GetCount(); ++i) {
    CControlUI* item = body->GetItemAt(i);
    if (!item->IsOwnVisible()) continue;
    int cy = item->EstimateSize(SIZE{0, 0}).cy;
    height += cy > 0 ? cy : owner->Scale(32);
    const SIZE text = CRenderEngine::MeasureText(item->GetText().view(), owner->GetFontDesc(info->nFont), false,
                                                 DT_SINGLELINE, 0, CResourceManager::GetInstance()->GetTextLanguage());
    textWidth = std::max(textWidth, text.cx);
  }
  // Example: text 100, padding 8+8, insets 2+2 and Scale(24) = 24 give 144, which is raised to the
  // minimum of 160.
  if (width <= 0) {
    const RECT pad = body->ScaleRect(info->rcTextPadding);
    width = std::max(owner->Scale(160), textWidth + pad.left + pad.right + inset.left + inset.right + owner->Scale(24));
  }
  const SIZE client = owner->GetClientSize();
  width = std::min(width, std::max(1, client.cx));
  height = std::min(height, std::max(1, client.cy));
  int left = (align & eMenuAlignment_Right) ? pt.x - width : pt.x;
  int top = (align & eMenuAlignment_Bottom) ? pt.y - height : pt.y;
  // The alignment flags make pt the right or bottom edge. Clamping then keeps the menu inside the
  // client area: at width 160 in an 800-wide client, pt.x 750 with left alignment becomes 640.
  left = std::clamp(left, 0, std::max(0, client.cx - width));
  top = std::clamp(top, 0, std::max(0, client.cy - height));
  menu->m_rc = RECT{left, top, left + width, top + height};

  // The handler erases the entry only while it still names this menu, and the manager deletes body
  // because the overlay is owned.
  OpenMenus()[owner] = menu;
  owner->PushOverlay(body, menu->m_rc,
                     [owner, menu] {
                       auto it = OpenMenus().find(owner);
                       if (it != OpenMenus().end() && it->second == menu) OpenMenus().erase(it);
                       delete menu;
                     },
                     true);
  return menu;
}

// This object no longer exists once Close returns, so callers must not touch it afterwards.
void CMenuWnd::Close() {
  // The overlay's close handler deletes this object.
  m_pOwner->CloseOverlay(m_pRoot);
}

CControlUI* CMenuWnd::GetRoot() const { return m_pRoot; }

CMenuElementUI* CMenuWnd::FindItem(const char* name) const {
  // Looks only at the menu's direct rows, matching names without regard to case.
  for (int i = 0; i < m_pRoot->GetCount(); ++i) {
    CControlUI* item = m_pRoot->GetItemAt(i);
    if (EqualsNoCase(item->GetName().view(), name ? name : "")) {
      return static_cast<CMenuElementUI*>(item->GetInterface("MenuElement"));
    }
  }
  return nullptr;
}

void CMenuWnd::Choose(CMenuElementUI* item) {
  if (!item || item->IsSeparator() || !item->IsEnabled()) return;
  // The row's data is copied, and the target is saved to a local, before Close deletes the tree
  // and this object. The receiver of the post owns the record, which is deleted here if posting
  // fails.
  auto* record = new MenuCmd{item->GetName(), item->GetUserData(), item->GetText(), item->IsChecked()};
  const WindowHandle target = m_hTarget;
  Close();  // deletes this
  if (!CPaintManagerUI::GetLoop().Post(target, WM_MENU_CLICK, reinterpret_cast<WParam>(record), 0)) delete record;
}

}  // namespace vantor::ui
