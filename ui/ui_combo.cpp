/*
 * A combo box whose list rows are children. While closed, the rows sit in the combo's own item
 * list. OpenDropDown measures and places a CComboBodyUI, moves the rows into it and pushes it as a
 * manager overlay whose close callback, OnDropDownClosed, moves them back. GetItemAt, GetItemIndex
 * and GetCount follow m_pBody while it is set, so row indices mean the same thing open or closed.
 * m_iCurSel (-1 for none) is kept in step with insertions and removals, and each change to the
 * rows closes the list first. Painting shows only the combo face: background, status image, the
 * selected row's text, arrow and border.
 */
#include "ui/ui_combo.h"

#include <algorithm>
#include <cmath>

#include "ui/ui_manager.h"
#include "ui/ui_resource.h"

namespace vantor::ui {

namespace {

IListItemUI* AsListItem(CControlUI* control) {
  // Null for a null control or one without the ListItem interface. Such rows can never be selected
  // or reached by the keys.
  return control ? static_cast<IListItemUI*>(control->GetInterface("ListItem")) : nullptr;
}

}  // namespace

// The drop-down: the combo's rows lent to a scrolling column drawn over the window.
class CComboBodyUI : public CVerticalLayoutUI {
 public:
  explicit CComboBodyUI(CComboUI* owner) : m_pOwner(owner) {
    m_bAutoDestroy = false;
    // Vertical scrolling lets rows beyond the height fixed in OpenDropDown be reached.
    m_bVScroll = true;
  }
  const char* GetClass() const override { return "ComboBodyUI"; }

  // OpenDropDown empties the combo's list before calling this, so each row is held by the body
  // alone while open.
  void GiveItems(std::vector<CControlUI*> items) {
    m_items = std::move(items);
    for (CControlUI* item : m_items) {
      item->SetManager(m_pManager, this, false);
      item->SetInternVisible(true);
    }
  }
  // Swapping leaves the body with no rows, and the caller gets them all back in order.
  std::vector<CControlUI*> TakeItems() {
    std::vector<CControlUI*> items;
    items.swap(m_items);
    return items;
  }

  // Keys move the combo's selection directly. Up with no selection starts past the end, so it
  // lands on the last selectable row. Home starts at -1 and End at the count, so each finds the
  // nearest selectable row from that end. Other keys, key-ups and characters are swallowed;
  // everything else reaches the scrolling layout.
  void DoEvent(TEventUI& event) override {
    if (event.Type == UIEVENT_KEYDOWN) {
      const int cur = m_pOwner->GetCurSel();
      int target = -1;
      switch (event.chKey) {
        case VK_UP:
          target = m_pOwner->NextSelectable(cur < 0 ? m_pOwner->GetCount() : cur, -1);
          break;
        case VK_DOWN:
          target = m_pOwner->NextSelectable(cur, 1);
          break;
        case VK_HOME:
          target = m_pOwner->NextSelectable(-1, 1);
          break;
        case VK_END:
          target = m_pOwner->NextSelectable(m_pOwner->GetCount(), -1);
          break;
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_TAB:
          m_pOwner->CloseDropDown();
          return;
        default:
          return;
      }
      if (target >= 0) m_pOwner->SelectItem(target, false, true);
      return;
    }
    if (event.Type == UIEVENT_KEYUP || event.Type == UIEVENT_CHAR) return;
    CVerticalLayoutUI::DoEvent(event);
  }

 private:
  CComboUI* m_pOwner;
};

CComboUI::CComboUI() = default;

CComboUI::~CComboUI() {
  // Closes a list still open, so the manager is not left holding an overlay for a deleted combo.
  if (m_pBody && m_pManager) m_pManager->CloseOverlay(m_pBody);
}

const char* CComboUI::GetClass() const { return "ComboUI"; }

void* CComboUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "Combo")) return this;
  if (EqualsNoCase(name, "IListOwner")) return static_cast<IListOwnerUI*>(this);
  return CContainerUI::GetInterface(name);
}

// A tab stop only while both enabled and keyboard-enabled.
unsigned CComboUI::GetControlFlags() const { return IsEnabled() && IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0; }

CDuiString CComboUI::GetText() const {
  // With nothing selected, the combo's own text is shown; otherwise the selected row's text.
  if (m_iCurSel < 0) return CControlUI::GetText();
  CControlUI* item = GetItemAt(m_iCurSel);
  return item ? item->GetText() : CDuiString();
}

void CComboUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  if (!enabled) {
    // Clears hot and pushed together, so a disabled combo never paints either state.
    m_uButtonState = 0;
    CloseDropDown();
  }
}

void CComboUI::Reindex(int from) {
  // Renumbers every row from `from` to the end. A negative start is treated as 0.
  for (int i = std::max(0, from); i < GetCount(); ++i) {
    if (IListItemUI* item = AsListItem(GetItemAt(i))) item->SetIndex(i);
  }
}

CControlUI* CComboUI::GetItemAt(int index) const {
  return m_pBody ? m_pBody->GetItemAt(index) : CContainerUI::GetItemAt(index);
}
int CComboUI::GetItemIndex(CControlUI* control) const {
  return m_pBody ? m_pBody->GetItemIndex(control) : CContainerUI::GetItemIndex(control);
}
int CComboUI::GetCount() const { return m_pBody ? m_pBody->GetCount() : CContainerUI::GetCount(); }

// Appends by inserting at the current count.
bool CComboUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CComboUI::AddAt(CControlUI* control, int index) {
  // Closed first so the control goes into the combo's own list, not the body's.
  CloseDropDown();
  // An index out of range is clamped, e.g. AddAt(x, 99) with 3 rows inserts at 3.
  index = std::clamp(index, 0, GetCount());
  if (!CContainerUI::AddAt(control, index)) return false;
  if (IListItemUI* item = AsListItem(control)) item->SetOwner(this);
  // A selection at or after the insertion point moves down one. With m_iCurSel 2, inserting at 1
  // makes it 3; inserting at 3 leaves it at 2.
  if (m_iCurSel >= index) ++m_iCurSel;
  Reindex(index);
  // A row added already selected becomes the selection only when none exists.
  if (IListItemUI* item = AsListItem(control); item && item->IsSelected() && m_iCurSel < 0) m_iCurSel = index;
  return true;
}

bool CComboUI::Remove(CControlUI* control, bool doNotDestroy) {
  CloseDropDown();
  const int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index, doNotDestroy);
}

// Removing the selected row selects the row that took its place, or the new last row. With 3 rows
// and row 2 selected, removing 2 selects min(2, 1) = 1 and sends ITEMSELECT. Removing an earlier
// row shifts the selection down one instead.
bool CComboUI::RemoveAt(int index, bool doNotDestroy) {
  CloseDropDown();
  if (!GetItemAt(index)) return false;
  const bool wasSelected = index == m_iCurSel;
  if (!CContainerUI::RemoveAt(index, doNotDestroy)) return false;
  Reindex(index);
  if (wasSelected) {
    m_iCurSel = -1;
    if (GetCount() > 0) SelectItem(std::min(index, GetCount() - 1), false, true);
  } else if (index < m_iCurSel) {
    --m_iCurSel;
  }
  Invalidate();
  return true;
}

void CComboUI::RemoveAll() {
  CloseDropDown();
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
  Invalidate();
}

// A negative index clears the selection and always succeeds. An index past the end or a row
// without ListItem fails. Selecting the current row takes focus if asked but sends nothing.
bool CComboUI::SelectItem(int index, bool takeFocus, bool triggerEvent) {
  const int count = GetCount();
  auto itemAt = [this](int i) { return GetItemAt(i); };
  if (index < 0) {
    const int old = m_iCurSel;
    m_iCurSel = -1;
    if (IListItemUI* item = AsListItem(itemAt(old))) item->Select(false);
    Invalidate();
    return true;
  }
  if (index >= count) return false;
  CControlUI* control = itemAt(index);
  IListItemUI* item = AsListItem(control);
  if (!item) return false;
  if (takeFocus) SetFocus();
  if (index == m_iCurSel) return true;
  const int old = m_iCurSel;
  m_iCurSel = index;
  // The old row is deselected before the new one is selected, and the notify carries both indices,
  // the old one possibly -1.
  if (IListItemUI* previous = AsListItem(itemAt(old))) previous->Select(false);
  item->Select(true, false);
  Invalidate();
  if (m_pBody) m_pBody->EnsureVisible(control);
  if (triggerEvent && m_pManager) SendNotify(DUI_MSGTYPE_ITEMSELECT, static_cast<WParam>(index), old);
  return true;
}

bool CComboUI::UnSelectItem(int index, bool others) {
  // Only clears the current selection. others=true, or any other index, changes nothing and
  // returns false.
  if (others || index != m_iCurSel) return false;
  m_iCurSel = -1;
  if (IListItemUI* item = AsListItem(GetItemAt(index))) item->Select(false);
  Invalidate();
  return true;
}

void CComboUI::OnItemClick(int index) {
  (void)index;
  CloseDropDown();
}

// Scans from from+step outward in the step's direction, skipping hidden, disabled and non-ListItem
// rows, and returns -1 when it runs off either end. With 4 rows and row 3 disabled,
// NextSelectable(4, -1) tries 3, skips it, and returns 2.
int CComboUI::NextSelectable(int from, int step) const {
  const int count = GetCount();
  for (int i = from + step; i >= 0 && i < count; i += step) {
    CControlUI* c = GetItemAt(i);
    if (c && c->IsOwnVisible() && c->IsEnabled() && AsListItem(c)) return i;
  }
  return -1;
}

bool CComboUI::Activate() {
  if (!CControlUI::Activate()) return false;
  // Toggles the list on each activation.
  if (m_pBody) CloseDropDown();
  else OpenDropDown();
  return true;
}

void CComboUI::OpenDropDown() {
  // Nothing to show without a manager or rows, and a second open while one is up does nothing.
  if (!m_pManager || m_pBody || m_items.empty()) return;
  auto* body = new CComboBodyUI(this);
  body->SetManager(m_pManager, nullptr, false);
  body->ApplyAttributeList(m_sDropBoxAttributes);

  // The width comes from dropboxsize's cx, scaled, else the combo's own width.
  const int width = m_szDropBox.cx > 0 ? Scale(m_szDropBox.cx) : m_rcItem.Width();
  const RECT inset = body->GetInset();
  int content = inset.top + inset.bottom;
  for (CControlUI* item : m_items) {
    if (!item->IsOwnVisible()) continue;
    int cy = item->EstimateSize(SIZE{width, 0}).cy;
    // A row reporting no height counts as a scaled 30.
    if (cy <= 0) cy = Scale(30);
    const RECT pad = item->GetPadding();
    content += cy + pad.top + pad.bottom;
  }
  // Content height, capped at dropboxsize's cy or 240, and at least 8, all scaled. Five rows of 30
  // with no padding or inset give 150, under the cap; ten give 300, which is cut to 240 and
  // scrolls.
  const int height = std::max(Scale(8), std::min(content, Scale(m_szDropBox.cy > 0 ? m_szDropBox.cy : 240)));
  const SIZE client = m_pManager->GetClientSize();
  const int gap = Scale(4);
  int top = m_rcItem.bottom + gap;
  // The list opens below the combo with a 4-unit gap. It flips above only when it overflows below
  // and fits above; otherwise it stays below even if cut off.
  if (top + height > client.cy && m_rcItem.top - gap - height >= 0) top = m_rcItem.top - gap - height;
  // Keeps the right edge inside the client: with a client 800 wide, width 200 and left 700, left
  // becomes 600.
  int left = std::clamp(m_rcItem.left, 0, std::max(0, client.cx - width));
  const RECT rc{left, top, left + width, top + height};

  // The rows move to the body and m_pBody is set before the overlay is pushed, so index lookups
  // already follow the body.
  std::vector<CControlUI*> items;
  items.swap(m_items);
  body->GiveItems(std::move(items));
  m_pBody = body;
  m_pManager->PushOverlay(body, rc, [this] { OnDropDownClosed(); }, true);
  if (CControlUI* selected = body->GetItemAt(m_iCurSel)) body->EnsureVisible(selected);
  Invalidate();
  SendNotify(DUI_MSGTYPE_DROPDOWN);
}

void CComboUI::OnDropDownClosed() {
  // Guards against a second call after the rows were already returned.
  if (!m_pBody) return;
  std::vector<CControlUI*> items = m_pBody->TakeItems();
  m_pBody = nullptr;
  m_items = std::move(items);
  for (CControlUI* item : m_items) {
    item->SetManager(m_pManager, this, false);
    // Returned rows take the combo's visibility, so a hidden combo does not reveal them.
    item->SetInternVisible(IsVisible());
    // A row under the pointer when the list closed must not come back hot.
    TEventUI leave;
    leave.Type = UIEVENT_MOUSELEAVE;
    leave.pSender = item;
    if (AsListItem(item)) item->Event(leave);
  }
  // Pushed is cleared here rather than on button-up, so the face stays pressed while the list is
  // open.
  m_uButtonState &= ~UISTATE_PUSHED;
  Invalidate();
}

void CComboUI::CloseDropDown() {
  // m_pBody stays set until OnDropDownClosed runs.
  if (m_pBody && m_pManager) m_pManager->CloseOverlay(m_pBody);
}

RECT CComboUI::GetTextPadding() const { return ScaleRect(m_rcTextPadding); }
void CComboUI::SetTextPadding(RECT padding) {
  m_rcTextPadding = padding;
  Invalidate();
}

void CComboUI::SetPos(RECT rc, bool needInvalidate) {
  // The overlay was placed from m_rcItem when it opened, so any move or resize closes it rather
  // than leaving it detached.
  if (m_pBody && !(rc == m_rcItem)) CloseDropDown();
  CControlUI::SetPos(rc, needInvalidate);
}

void CComboUI::Shift(int dx, int dy) {
  if (m_pBody && (dx != 0 || dy != 0)) CloseDropDown();
  CContainerUI::Shift(dx, dy);
}

CControlUI* CComboUI::FindControl(FINDCONTROLPROC proc, void* data, unsigned flags) {
  // Closed, the rows are not on screen: a hit test finds the combo itself.
  if (flags & UIFIND_HITTEST) return CControlUI::FindControl(proc, data, flags);
  return CContainerUI::FindControl(proc, data, flags);
}

void CComboUI::DoEvent(TEventUI& event) {
  // A mouse-disabled combo passes its mouse events to the parent.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent) m_pParent->DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      CControlUI::DoEvent(event);
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // Pushed is set before Activate so the face paints pressed while the list opens.
      if (IsEnabled() && PtInRect(m_rcItem, event.ptMouse)) {
        m_uButtonState |= UISTATE_PUSHED;
        Activate();
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      // While the list is open, pushed stays until OnDropDownClosed clears it.
      if (!m_pBody) m_uButtonState &= ~UISTATE_PUSHED;
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      return;
    case UIEVENT_KEYDOWN:
      if (!IsEnabled()) return;
      switch (event.chKey) {
        // Up and Down change the selection without opening the list. Up from no selection picks
        // the last selectable row.
        case VK_UP: {
          const int target = NextSelectable(m_iCurSel < 0 ? GetCount() : m_iCurSel, -1);
          if (target >= 0) SelectItem(target, false, true);
          return;
        }
        case VK_DOWN: {
          const int target = NextSelectable(m_iCurSel, 1);
          if (target >= 0) SelectItem(target, false, true);
          return;
        }
        case VK_SPACE:
        case VK_RETURN:
        case VK_F1 + 3:  // F4, as native combos open
          Activate();
          return;
        default:
          return;
      }
    case UIEVENT_SCROLLWHEEL:
      // A positive lParam moves to the previous row, anything else to the next. With no selection
      // the scan starts from the end or the start. An unfocused combo lets the wheel fall through
      // to CControlUI.
      if (IsFocused() && IsEnabled()) {
        const int target = NextSelectable(m_iCurSel < 0 ? (event.lParam > 0 ? GetCount() : -1) : m_iCurSel,
                                          event.lParam > 0 ? -1 : 1);
        if (target >= 0) SelectItem(target, false, true);
        return;
      }
      break;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      m_uButtonState &= ~UISTATE_HOT;
      Invalidate();
      return;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

void CComboUI::SetAttribute(const char* pname, const char* pvalue) {
  // Null names and values are read as empty. m_ListInfo sees each attribute first, and unmatched
  // ones reach the container. A value that fails to parse leaves the old setting.
  const std::string_view name = pname ? pname : "";
  const char* value = pvalue ? pvalue : "";
  if (m_ListInfo.SetAttribute(name, value)) return;
  uint32_t colour = 0;
  RECT rc;
  SIZE sz;
  if (EqualsNoCase(name, "textpadding")) {
    if (ParseRect(value, &rc, true)) SetTextPadding(rc);
  } else if (EqualsNoCase(name, "font")) {
    m_iFont = ParseInt(value, -1);
  } else if (EqualsNoCase(name, "textcolor")) {
    if (ParseColor(value, &colour)) m_dwTextColor = colour;
  } else if (EqualsNoCase(name, "disabledtextcolor")) {
    if (ParseColor(value, &colour)) m_dwDisabledTextColor = colour;
  } else if (EqualsNoCase(name, "align")) {
    m_uTextStyle = ParseAlign(value, m_uTextStyle, false);
  } else if (EqualsNoCase(name, "normalimage")) {
    m_sNormalImage = value;
  } else if (EqualsNoCase(name, "hotimage")) {
    m_sHotImage = value;
  } else if (EqualsNoCase(name, "pushedimage")) {
    m_sPushedImage = value;
  } else if (EqualsNoCase(name, "focusedimage")) {
    m_sFocusedImage = value;
  } else if (EqualsNoCase(name, "disabledimage")) {
    m_sDisabledImage = value;
  } else if (EqualsNoCase(name, "arrowimage")) {
    m_sArrowImage = value;
  } else if (EqualsNoCase(name, "hotbkcolor")) {
    if (ParseColor(value, &colour)) m_dwHotBkColor = colour;
  } else if (EqualsNoCase(name, "pushedbkcolor")) {
    if (ParseColor(value, &colour)) m_dwPushedBkColor = colour;
  } else if (EqualsNoCase(name, "hotbordercolor")) {
    if (ParseColor(value, &colour)) m_dwHotBorderColor = colour;
  } else if (EqualsNoCase(name, "arrowcolor")) {
    if (ParseColor(value, &colour)) m_dwArrowColor = colour;
  } else if (EqualsNoCase(name, "dropboxsize")) {
    if (ParseSize(value, &sz)) m_szDropBox = sz;
  } else if (EqualsNoCase(name, "dropbox")) {
    m_sDropBoxAttributes = value;
  } else {
    CContainerUI::SetAttribute(pname, pvalue);
  }
}

bool CComboUI::DoPaint(cairo_t* cr, const RECT& rcPaint, CControlUI* stopControl) {
  (void)stopControl;
  // Only the combo face is painted, never the rows. The intersection is stored in m_rcPaint, and
  // an off-area combo paints nothing.
  if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return true;
  PaintBkColor(cr);
  PaintBkImage(cr);
  PaintStatusImage(cr);
  PaintText(cr);
  PaintBorder(cr);
  return true;
}

void CComboUI::PaintBkColor(cairo_t* cr) {
  uint32_t colour = m_dwBackColor;
  if (IsEnabled()) {
    // Pushed wins over hot. Each applies only while enabled and when its colour is non-zero.
    if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedBkColor) colour = m_dwPushedBkColor;
    else if ((m_uButtonState & UISTATE_HOT) && m_dwHotBkColor) colour = m_dwHotBkColor;
  }
  CRenderEngine::DrawColor(cr, m_rcItem, colour, GetBorderRound());
}

void CComboUI::PaintStatusImage(cairo_t* cr) {
  const CDuiString* image = &m_sNormalImage;
  // Image priority: disabled, pushed, hot, focused, then normal. Each is used only when its string
  // is non-empty.
  if (!IsEnabled() && !m_sDisabledImage.IsEmpty()) image = &m_sDisabledImage;
  else if (IsEnabled() && (m_uButtonState & UISTATE_PUSHED) && !m_sPushedImage.IsEmpty()) image = &m_sPushedImage;
  else if (IsEnabled() && (m_uButtonState & UISTATE_HOT) && !m_sHotImage.IsEmpty()) image = &m_sHotImage;
  else if (IsFocused() && !m_sFocusedImage.IsEmpty()) image = &m_sFocusedImage;
  if (!image->IsEmpty()) DrawImage(cr, *image);
  // A successfully drawn arrow image replaces the chevron.
  if (!m_sArrowImage.IsEmpty() && DrawImage(cr, m_sArrowImage)) return;
  // A chevron at the right end, pointing up while the list is open.
  uint32_t colour = m_dwArrowColor ? m_dwArrowColor : (m_dwTextColor ? m_dwTextColor : 0xFF9AA1B2);
  if (!IsEnabled()) colour = m_dwDisabledTextColor ? m_dwDisabledTextColor : 0xFF5A6070;
  const double cx = m_rcItem.right - Scale(16), cy = (m_rcItem.top + m_rcItem.bottom) / 2.0;
  // The chevron is centred 16 scaled units from the right edge, 4 wide and 2 tall each side. A
  // negative h while open puts the middle point above the ends.
  const double w = Scale(4), h = Scale(2) * (m_pBody ? -1.0 : 1.0);
  cairo_save(cr);
  CRenderEngine::SetSourceColor(cr, colour);
  cairo_set_line_width(cr, std::max(1.0, 1.5 * Scale(100) / 100.0));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, cx - w, cy - h);
  cairo_line_to(cr, cx, cy + h);
  cairo_line_to(cr, cx + w, cy - h);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void CComboUI::PaintText(cairo_t* cr) {
  const CDuiString text = GetText();
  if (text.IsEmpty()) return;
  RECT rc = m_rcItem;
  // Text is laid out inside the combo rect minus the scaled text padding.
  rc.Deflate(GetTextPadding());
  // The colour falls back to the manager's default, then black; disabled falls back to the
  // manager's disabled colour, then grey.
  uint32_t colour = m_dwTextColor ? m_dwTextColor : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000);
  if (!IsEnabled()) {
    colour = m_dwDisabledTextColor ? m_dwDisabledTextColor : (m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFF808080);
  }
  CRenderEngine::DrawText(cr, rc, text.view(), colour, m_pManager ? m_pManager->GetFontDesc(m_iFont) : nullptr,
                          m_pManager && m_pManager->IsFontUnderline(m_iFont), m_uTextStyle,
                          CResourceManager::GetInstance()->GetTextLanguage());
}

void CComboUI::PaintBorder(cairo_t* cr) {
  // The hot border is drawn only when the combo is unfocused, enabled, hot and has a hot border
  // colour. A zero left border width makes it 1 unit on every side.
  if (!m_bFocused && IsEnabled() && (m_uButtonState & UISTATE_HOT) && m_dwHotBorderColor) {
    const RECT widths = ScaleRect(m_rcBorderSize);
    CRenderEngine::DrawBorder(cr, m_rcItem, widths.left > 0 ? widths : RECT{1, 1, 1, 1}, m_dwHotBorderColor,
                              GetBorderRound());
    return;
  }
  CControlUI::PaintBorder(cr);
}

}  // namespace vantor::ui
