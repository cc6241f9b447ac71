/*
 * Implements a list made of row controls and an owner that tracks their selection. TListInfoUI
 * holds row styling that the list parses from attributes prefixed with "item"; both row classes
 * share CListItemBase for selection, mouse and key handling and background painting, and read that
 * styling through their owner. CListUI keeps the selected indexes sorted in m_aSelItems, with
 * m_iCurSel as the current one, and renumbers rows after every insert or removal. Selection passes
 * both ways: a row asks its owner to select it, and the owner calls each row's Select. The owner
 * updates its own lists before calling the rows, and each side returns early when nothing changes,
 * which stops the mutual calls.
 */
#include "ui/ui_list.h"

#include <algorithm>

#include "ui/ui_manager.h"
#include "ui/ui_resource.h"

namespace vantor::ui {

namespace {

// Returns nullptr for a null control and for any control that does not answer to "ListItem".
IListItemUI* AsListItem(CControlUI* control) {
  return control ? static_cast<IListItemUI*>(control->GetInterface("ListItem")) : nullptr;
}

}  // namespace

// Returns false for names it does not know, so the list can pass them on to its base.
bool TListInfoUI::SetAttribute(std::string_view name, const char* pvalue) {
  const char* value = pvalue ? pvalue : "";
  uint32_t colour = 0;
  RECT rc;
  SIZE sz;
  auto setColour = [&](uint32_t& field) {
    if (ParseColor(value, &colour)) field = colour;
  };
  if (EqualsNoCase(name, "itemfont")) nFont = ParseInt(value, -1);
  else if (EqualsNoCase(name, "itemalign")) uTextStyle = ParseAlign(value, uTextStyle, false);
  else if (EqualsNoCase(name, "itemendellipsis")) {
    uTextStyle = ParseBool(value) ? (uTextStyle | DT_END_ELLIPSIS) : (uTextStyle & ~DT_END_ELLIPSIS);
  } else if (EqualsNoCase(name, "itemtextpadding")) {
    if (ParseRect(value, &rc, true)) rcTextPadding = rc;
  } else if (EqualsNoCase(name, "itemheight")) {
    // A negative height is clamped to 0, which means "no fixed row height".
    nItemHeight = std::max(0, ParseInt(value));
  } else if (EqualsNoCase(name, "itemtextcolor")) {
    setColour(dwTextColor);
  } else if (EqualsNoCase(name, "itembkcolor")) {
    setColour(dwBkColor);
  } else if (EqualsNoCase(name, "itemselectedtextcolor")) {
    setColour(dwSelectedTextColor);
  } else if (EqualsNoCase(name, "itemselectedbkcolor")) {
    setColour(dwSelectedBkColor);
  } else if (EqualsNoCase(name, "itemhottextcolor")) {
    setColour(dwHotTextColor);
  } else if (EqualsNoCase(name, "itemhotbkcolor")) {
    setColour(dwHotBkColor);
  } else if (EqualsNoCase(name, "itemdisabledtextcolor")) {
    setColour(dwDisabledTextColor);
  } else if (EqualsNoCase(name, "itemdisabledbkcolor")) {
    setColour(dwDisabledBkColor);
  } else if (EqualsNoCase(name, "itemlinecolor")) {
    setColour(dwLineColor);
  } else if (EqualsNoCase(name, "itembkimage")) {
    sBkImage = value;
  } else if (EqualsNoCase(name, "itemselectedimage")) {
    sSelectedImage = value;
  } else if (EqualsNoCase(name, "itemhotimage")) {
    sHotImage = value;
  } else if (EqualsNoCase(name, "itemround")) {
    if (ParseSize(value, &sz)) round = sz;
  } else {
    return false;
  }
  return true;
}

// --- rows -------------------------------------------------------------------------------------

void CListItemBase::SetOwner(CControlUI* owner) {
  // A null owner, or one that does not answer to "IListOwner", leaves the row without an owner.
  m_pOwner = owner ? static_cast<IListOwnerUI*>(owner->GetInterface("IListOwner")) : nullptr;
}

// A disabled row refuses. A row already in the requested state returns true without calling the
// owner, which is what ends the call back from CListUI::SelectItem into this row. Otherwise the
// owner is told with the given triggerEvent, or through UnSelectItem when clearing.
bool CListItemBase::DoSelect(CControlUI* self, bool select, bool triggerEvent) {
  if (!self->IsEnabled()) return false;
  if (select == m_bSelected) return true;
  m_bSelected = select;
  if (m_pOwner) {
    if (select) m_pOwner->SelectItem(m_iIndex, false, triggerEvent);
    else m_pOwner->UnSelectItem(m_iIndex);
  }
  self->Invalidate();
  return true;
}

// Same as DoSelect but reports to the owner's multiple selection; no trigger flag is passed
// because SelectMultiItem always notifies.
bool CListItemBase::DoSelectMulti(CControlUI* self, bool select) {
  if (!self->IsEnabled()) return false;
  if (select == m_bSelected) return true;
  m_bSelected = select;
  if (m_pOwner) {
    if (select) m_pOwner->SelectMultiItem(m_iIndex);
    else m_pOwner->UnSelectItem(m_iIndex);
  }
  self->Invalidate();
  return true;
}

bool CListItemBase::HandleItemEvent(CControlUI* self, TEventUI& event) {
  const bool mouse = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
  // With mouse input off, mouse events go to the owner; without an owner false is returned, so the
  // row's base handler gets them.
  if (!self->IsMouseEnabled() && mouse) {
    if (!m_pOwner) return false;
    m_pOwner->DoEvent(event);
    return true;
  }
  CPaintManagerUI* manager = self->GetManager();
  switch (event.Type) {
    // A double click activates the row, sending "itemactivate" through Activate.
    case UIEVENT_DBLCLICK:
      if (self->IsEnabled()) {
        self->Activate();
        self->Invalidate();
      }
      return true;
    case UIEVENT_KEYDOWN:
      // Enter activates; any other key goes to the owner, so list keyboard navigation works while
      // a row has focus.
      if (self->IsEnabled() && event.chKey == VK_RETURN) {
        self->Activate();
        self->Invalidate();
        return true;
      }
      if (m_pOwner) {
        m_pOwner->DoEvent(event);
        return true;
      }
      return false;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
      if (self->IsEnabled()) {
        // With Ctrl in a list that is not multiple-select, a selected row is cleared and an
        // unselected one becomes the only selection. A right press with Ctrl goes to the plain
        // branch.
        if ((event.wKeyState & MK_CONTROL) && event.Type == UIEVENT_BUTTONDOWN) {
          // Ctrl toggles this row in a multiple selection.
          if (m_pOwner && m_pOwner->IsMultiSelect()) DoSelectMulti(self, !m_bSelected);
          else if (m_pOwner && m_bSelected) m_pOwner->UnSelectItem(m_iIndex);
          else if (m_pOwner) m_pOwner->SelectItem(m_iIndex, false, true);
          else DoSelect(self, !m_bSelected, true);
        } else if (m_pOwner) {
          // A plain press makes this row the only selection and sends "itemselect".
          m_pOwner->SelectItem(m_iIndex, false, true);
        } else {
          DoSelect(self, true, true);
        }
        self->Invalidate();
      }
      return true;
    case UIEVENT_BUTTONUP:
      if (self->IsEnabled() && manager) {
        // Release sends "itemclick" whenever the row is enabled and has a manager, whatever the
        // pointer position, then tells the owner.
        manager->SendNotify(self, DUI_MSGTYPE_ITEMCLICK);
        if (m_pOwner) m_pOwner->OnItemClick(m_iIndex);
      }
      return true;
    // Mouse moves are consumed so the base handler does not see them.
    case UIEVENT_MOUSEMOVE:
      return true;
    case UIEVENT_MOUSEENTER:
      if (self->IsEnabled()) {
        m_uButtonState |= UISTATE_HOT;
        self->Invalidate();
      }
      return true;
    case UIEVENT_MOUSELEAVE:
      if (m_uButtonState & UISTATE_HOT) {
        m_uButtonState &= ~UISTATE_HOT;
        self->Invalidate();
      }
      return true;
    case UIEVENT_SCROLLWHEEL:
      // The wheel goes to the owner; without one, the row's base handler gets it.
      if (!m_pOwner) return false;
      m_pOwner->DoEvent(event);
      return true;
    default:
      return false;
  }
}

// Disabled beats selected, which beats hot; a zero list colour keeps the control's own background
// colour. The list's plain row colour is used only when the control has no colour of its own. The
// selected or hot image wins, else the list's row image. A list rounding with cx above 0 replaces
// the control's own, scaled, and a line colour draws a 1-unit line along the bottom edge.
void CListItemBase::PaintItemBk(CControlUI* self, cairo_t* cr) {
  TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
  const RECT& rc = self->GetPos();
  uint32_t colour = self->GetBkColor();
  const CDuiString* image = nullptr;
  SIZE round = self->GetBorderRound();
  if (info) {
    if (info->round.cx > 0) round = SIZE{self->Scale(info->round.cx), self->Scale(info->round.cy)};
    if (!self->IsEnabled()) {
      if (info->dwDisabledBkColor) colour = info->dwDisabledBkColor;
    } else if (m_bSelected) {
      if (info->dwSelectedBkColor) colour = info->dwSelectedBkColor;
      if (!info->sSelectedImage.IsEmpty()) image = &info->sSelectedImage;
    } else if (m_uButtonState & UISTATE_HOT) {
      if (info->dwHotBkColor) colour = info->dwHotBkColor;
      if (!info->sHotImage.IsEmpty()) image = &info->sHotImage;
    } else if (info->dwBkColor && !colour) {
      colour = info->dwBkColor;
    }
    if (!image && !info->sBkImage.IsEmpty()) image = &info->sBkImage;
  }
  CRenderEngine::DrawColor(cr, rc, colour, round);
  if (image) self->DrawImage(cr, *image);
  if (info && info->dwLineColor) {
    CRenderEngine::DrawColor(cr, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, info->dwLineColor);
  }
}

// --- CListLabelElementUI ------------------------------------------------------------------------

const char* CListLabelElementUI::GetClass() const { return "ListLabelElementUI"; }

void* CListLabelElementUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "ListItem")) return static_cast<IListItemUI*>(this);
  if (EqualsNoCase(name, "ListLabelElement")) return this;
  return CControlUI::GetInterface(name);
}

bool CListLabelElementUI::Activate() {
  if (!CControlUI::Activate()) return false;
  SendNotify(DUI_MSGTYPE_ITEMACTIVATE);
  return true;
}

bool CListLabelElementUI::Select(bool select, bool triggerEvent) { return DoSelect(this, select, triggerEvent); }
bool CListLabelElementUI::SelectMulti(bool select) { return DoSelectMulti(this, select); }

void CListLabelElementUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  if (!enabled) m_uButtonState = 0;
}

// Only used when the base reports no height. The list's row height, scaled, wins; else the height
// of "Xg" in the row font plus Scale(12) (for example 17 + 12 = 29 when Scale keeps 12); else 30
// when there is no manager.
SIZE CListLabelElementUI::EstimateSize(SIZE szAvailable) {
  SIZE size = CControlUI::EstimateSize(szAvailable);
  if (size.cy == 0) {
    TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
    if (info && info->nItemHeight > 0) {
      size.cy = Scale(info->nItemHeight);
    } else if (m_pManager) {
      const SIZE text = CRenderEngine::MeasureText("Xg", m_pManager->GetFontDesc(info ? info->nFont : -1), false,
                                                   DT_SINGLELINE, 0, CResourceManager::GetInstance()->GetTextLanguage());
      size.cy = text.cy + Scale(12);
    } else {
      size.cy = 30;
    }
  }
  return size;
}

// Row handling comes first; events it does not take go to the plain control handler.
void CListLabelElementUI::DoEvent(TEventUI& event) {
  if (HandleItemEvent(this, event)) return;
  CControlUI::DoEvent(event);
}

void CListLabelElementUI::SetAttribute(const char* name, const char* value) {
  if (EqualsNoCase(name ? name : "", "selected")) Select(ParseBool(value ? value : ""), false);
  else CControlUI::SetAttribute(name, value);
}

// stopControl is ignored and true is always returned; nothing is drawn when the item is outside
// the paint rectangle. A row without an owner paints with default list styling.
bool CListLabelElementUI::DoPaint(cairo_t* cr, const RECT& rcPaint, CControlUI* stopControl) {
  (void)stopControl;
  if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return true;
  PaintItemBk(this, cr);
  PaintBkImage(cr);
  TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
  TListInfoUI fallback;
  if (!info) info = &fallback;
  uint32_t colour = info->dwTextColor;
  // Disabled beats selected, which beats hot; a zero colour at the end falls back to the manager's
  // default font colour, or black without a manager.
  if (!IsEnabled()) colour = info->dwDisabledTextColor ? info->dwDisabledTextColor : (m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFF808080);
  else if (m_bSelected && info->dwSelectedTextColor) colour = info->dwSelectedTextColor;
  else if ((m_uButtonState & UISTATE_HOT) && info->dwHotTextColor) colour = info->dwHotTextColor;
  if (!colour) colour = m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000;
  RECT rc = m_rcItem;
  rc.Deflate(ScaleRect(info->rcTextPadding));
  const CDuiString text = GetText();
  CRenderEngine::DrawText(cr, rc, text.view(), colour, m_pManager ? m_pManager->GetFontDesc(info->nFont) : nullptr,
                          m_pManager && m_pManager->IsFontUnderline(info->nFont), info->uTextStyle,
                          CResourceManager::GetInstance()->GetTextLanguage());
  PaintBorder(cr);
  return true;
}

// --- CListContainerElementUI --------------------------------------------------------------------

CListContainerElementUI::CListContainerElementUI() { m_uChildVAlign = DT_VCENTER; }

const char* CListContainerElementUI::GetClass() const { return "ListContainerElementUI"; }

void* CListContainerElementUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "ListItem")) return static_cast<IListItemUI*>(this);
  if (EqualsNoCase(name, "ListContainerElement")) return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

bool CListContainerElementUI::Activate() {
  if (!CControlUI::Activate()) return false;
  SendNotify(DUI_MSGTYPE_ITEMACTIVATE);
  return true;
}

bool CListContainerElementUI::Select(bool select, bool triggerEvent) { return DoSelect(this, select, triggerEvent); }
bool CListContainerElementUI::SelectMulti(bool select) { return DoSelectMulti(this, select); }

void CListContainerElementUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  if (!enabled) m_uButtonState = 0;
}

SIZE CListContainerElementUI::EstimateSize(SIZE szAvailable) {
  SIZE size = CHorizontalLayoutUI::EstimateSize(szAvailable);
  if (size.cy == 0) {
    TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
    // Without a row height from the list, a container row is 30 units, scaled.
    size.cy = Scale(info && info->nItemHeight > 0 ? info->nItemHeight : 30);
  }
  return size;
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
  if (HandleItemEvent(this, event)) return;
  CHorizontalLayoutUI::DoEvent(event);
}

void CListContainerElementUI::SetAttribute(const char* name, const char* value) {
  if (EqualsNoCase(name ? name : "", "selected")) Select(ParseBool(value ? value : ""), false);
  else CHorizontalLayoutUI::SetAttribute(name, value);
}

// The shared row background replaces the layout's plain background colour.
void CListContainerElementUI::PaintBkColor(cairo_t* cr) { PaintItemBk(this, cr); }

// --- CListUI ------------------------------------------------------------------------------------

CListUI::CListUI() { m_bVScroll = true; }

const char* CListUI::GetClass() const { return "ListUI"; }

void* CListUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "List")) return this;
  if (EqualsNoCase(name, "IListOwner")) return static_cast<IListOwnerUI*>(this);
  return CVerticalLayoutUI::GetInterface(name);
}

// A tab stop only while enabled and accepting keyboard input.
unsigned CListUI::GetControlFlags() const { return IsEnabled() && IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0; }

// Sets each row's index to its position, from the given index to the end; rows that are not list
// items are skipped but still count.
void CListUI::Reindex(int from) {
  for (int i = std::max(0, from); i < GetCount(); ++i) {
    if (IListItemUI* item = AsListItem(GetItemAt(i))) item->SetIndex(i);
  }
}

bool CListUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

// The index is clamped into 0..count, so appending past the end works. Selected indexes at or
// after the insertion point shift up by one; for example, {2, 5} with an insert at 3 becomes {2,
// 6}.
bool CListUI::AddAt(CControlUI* control, int index) {
  index = std::clamp(index, 0, GetCount());
  if (!CVerticalLayoutUI::AddAt(control, index)) return false;
  if (IListItemUI* item = AsListItem(control)) item->SetOwner(this);
  for (int& sel : m_aSelItems) {
    if (sel >= index) ++sel;
  }
  if (m_iCurSel >= index) ++m_iCurSel;
  Reindex(index);
  // A row that arrives already selected, for example through its "selected" attribute before it
  // had an owner, is added to the selection and becomes the current one if none was set.
  if (IListItemUI* item = AsListItem(control); item && item->IsSelected()) {
    m_aSelItems.push_back(index);
    std::sort(m_aSelItems.begin(), m_aSelItems.end());
    if (m_iCurSel < 0) m_iCurSel = index;
  }
  return true;
}

bool CListUI::Remove(CControlUI* control, bool doNotDestroy) {
  const int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CListUI::RemoveAt(int index, bool doNotDestroy) {
  CControlUI* control = GetItemAt(index);
  if (!control) return false;
  // The owner is cleared only for a row that survives removal, so the detached row no longer
  // reports to this list.
  if (IListItemUI* item = AsListItem(control); item && doNotDestroy) item->SetOwner(nullptr);
  if (!CVerticalLayoutUI::RemoveAt(index, doNotDestroy)) return false;
  // The removed index leaves the selection and higher ones shift down. If it was the current one,
  // the highest remaining index takes over; for example, {1, 4, 7} with current 4, after removing
  // 4, becomes {1, 6} with current 6.
  std::erase(m_aSelItems, index);
  for (int& sel : m_aSelItems) {
    if (sel > index) --sel;
  }
  if (m_iCurSel == index) m_iCurSel = m_aSelItems.empty() ? -1 : m_aSelItems.back();
  else if (m_iCurSel > index) --m_iCurSel;
  Reindex(index);
  return true;
}

// Selection state is reset without calling the rows, which are removed right after.
void CListUI::RemoveAll() {
  m_iCurSel = -1;
  m_aSelItems.clear();
  CVerticalLayoutUI::RemoveAll();
}

// wParam carries the new index and lParam the previous current index, which is -1 when nothing was
// selected.
void CListUI::NotifySelect(int index, int old, bool triggerEvent) {
  if (triggerEvent && m_pManager) SendNotify(DUI_MSGTYPE_ITEMSELECT, static_cast<WParam>(index), old);
}

bool CListUI::SelectItem(int index, bool takeFocus, bool triggerEvent) {
  // A negative index clears the whole selection and reports false.
  if (index < 0) {
    UnSelectAllItems();
    return false;
  }
  CControlUI* control = GetItemAt(index);
  IListItemUI* item = AsListItem(control);
  // Hidden, disabled and non-row controls cannot be selected.
  if (!item || !control->IsVisible() || !control->IsEnabled()) return false;
  // Already the only selection: just take focus. This is also where the row's call back from
  // item->Select ends.
  if (m_iCurSel == index && m_aSelItems.size() == 1 && m_aSelItems[0] == index) {
    if (takeFocus) control->SetFocus();
    return true;
  }
  const int old = m_iCurSel;
  // The new selection is stored before the rows are called, so when a cleared row reports back
  // through UnSelectItem its index is not found and nothing changes.
  const std::vector<int> previous = m_aSelItems;
  m_aSelItems.assign(1, index);
  m_iCurSel = index;
  for (int p : previous) {
    if (p == index) continue;
    if (IListItemUI* other = AsListItem(GetItemAt(p))) other->Select(false);
  }
  item->Select(true, false);
  if (takeFocus) control->SetFocus();
  // Scrolls the row into view before sending "itemselect", and only when the selection actually
  // changed.
  EnsureVisible(index);
  NotifySelect(index, old, triggerEvent);
  return true;
}

bool CListUI::SelectMultiItem(int index, bool takeFocus) {
  // Without multiple selection this is an ordinary single selection.
  if (!m_bMultiSel) return SelectItem(index, takeFocus);
  CControlUI* control = GetItemAt(index);
  IListItemUI* item = AsListItem(control);
  if (!item || !control->IsVisible() || !control->IsEnabled()) return false;
  // An already selected index is a no-op and sends nothing.
  if (std::find(m_aSelItems.begin(), m_aSelItems.end(), index) != m_aSelItems.end()) return true;
  const int old = m_iCurSel;
  m_aSelItems.push_back(index);
  std::sort(m_aSelItems.begin(), m_aSelItems.end());
  m_iCurSel = index;
  item->SelectMulti(true);
  if (takeFocus) control->SetFocus();
  // A multiple selection always notifies.
  NotifySelect(index, old, true);
  return true;
}

// With others set, every selected index except the given one is cleared and true is returned; the
// given index itself is left as it is.
bool CListUI::UnSelectItem(int index, bool others) {
  if (others) {
    const std::vector<int> previous = m_aSelItems;
    for (int p : previous) {
      if (p != index) UnSelectItem(p);
    }
    return true;
  }
  const auto it = std::find(m_aSelItems.begin(), m_aSelItems.end(), index);
  if (it == m_aSelItems.end()) return false;
  // The index is erased before the row is told, so the row's report back finds nothing to change.
  // A current index that is removed passes to the highest remaining one.
  m_aSelItems.erase(it);
  if (m_iCurSel == index) m_iCurSel = m_aSelItems.empty() ? -1 : m_aSelItems.back();
  if (IListItemUI* item = AsListItem(GetItemAt(index))) item->Select(false);
  return true;
}

// Works only in multiple-select mode; hidden and disabled rows are skipped, and each newly added
// row sends its own "itemselect".
void CListUI::SelectAllItems() {
  if (!m_bMultiSel) return;
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* control = GetItemAt(i);
    if (control->IsVisible() && control->IsEnabled()) SelectMultiItem(i);
  }
}

// Clears everything before calling the rows and sends no notification.
void CListUI::UnSelectAllItems() {
  const std::vector<int> previous = m_aSelItems;
  m_aSelItems.clear();
  m_iCurSel = -1;
  for (int p : previous) {
    if (IListItemUI* item = AsListItem(GetItemAt(p))) item->Select(false);
  }
}

void CListUI::SetMultiSelect(bool multi) {
  m_bMultiSel = multi;
  // Turning multiple selection off keeps only the current row selected, without an event.
  if (!multi && m_aSelItems.size() > 1) SelectItem(m_iCurSel, false, false);
}

std::vector<int> CListUI::GetSelectItems() const { return m_aSelItems; }

void CListUI::EnsureVisible(int index) { CContainerUI::EnsureVisible(GetItemAt(index)); }

// While enabled, every key-down is consumed here, including keys that are not navigation keys.
// Each key searches for the nearest row that is visible, enabled and a list item.
void CListUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_KEYDOWN && IsEnabled()) {
    auto selectable = [this](int i) {
      CControlUI* c = GetItemAt(i);
      return c && c->IsVisible() && c->IsEnabled() && AsListItem(c);
    };
    int target = -1;
    const int count = GetCount();
    switch (event.chKey) {
      case VK_UP:
        // With nothing selected (current -1), Up finds nothing and Down starts at row 0.
        for (int i = m_iCurSel - 1; i >= 0 && target < 0; --i) target = selectable(i) ? i : -1;
        break;
      case VK_DOWN:
        for (int i = m_iCurSel + 1; i < count && target < 0; ++i) target = selectable(i) ? i : -1;
        break;
      case VK_HOME:
        for (int i = 0; i < count && target < 0; ++i) target = selectable(i) ? i : -1;
        break;
      case VK_END:
        for (int i = count - 1; i >= 0 && target < 0; --i) target = selectable(i) ? i : -1;
        break;
      case VK_PRIOR:
      case VK_NEXT: {
        // A page is the view height divided by a scaled 30, at least 1; for example, 300 / 30 =
        // 10. The start is clamped into the list, and the search walks back toward the current
        // row, so Page Down lands on the last selectable row at or before the target.
        const int step = std::max(1, GetViewRect().Height() / std::max(1, Scale(30)));
        const int start = std::clamp(m_iCurSel + (event.chKey == VK_NEXT ? step : -step), 0, std::max(0, count - 1));
        for (int i = start; i >= 0 && i < count && target < 0; i += (event.chKey == VK_NEXT ? -1 : 1)) {
          target = selectable(i) ? i : -1;
        }
        break;
      }
      default:
        break;
    }
    // A key that found a row selects it with focus and sends "itemselect"; otherwise nothing
    // changes.
    if (target >= 0) SelectItem(target, true, true);
    return;
  }
  CVerticalLayoutUI::DoEvent(event);
}

void CListUI::SetAttribute(const char* pname, const char* value) {
  const std::string_view name = pname ? pname : "";
  // Row styling attributes are tried first and trigger a relayout, because row sizes and looks
  // depend on them.
  if (m_ListInfo.SetAttribute(name, value)) {
    NeedUpdate();
    return;
  }
  if (EqualsNoCase(name, "multiselect")) SetMultiSelect(ParseBool(value ? value : ""));
  else CVerticalLayoutUI::SetAttribute(pname, value);
}

}  // namespace vantor::ui
