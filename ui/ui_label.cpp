/*
 * Implements the label, button and option controls as one chain in which each class adds state and
 * overrides the paint steps of its base. The label draws its text inside the item rectangle shrunk
 * by a scaled padding, choosing a colour by falling back through several settings. The button
 * keeps a bit mask of hot, pushed and captured flags, driven by mouse and key events, and each
 * paint step reads that mask to pick a colour or image. The option adds a selected flag and
 * registers with the paint manager under a group name so that selecting one member clears the
 * others; it can also switch a named tab layout to a page. SetAttribute in each class handles its
 * own names and passes any other name to its base.
 */
#include "ui/ui_label.h"

#include "ui/ui_container.h"
#include "ui/ui_manager.h"
#include "ui/ui_resource.h"

namespace vantor::ui {

// --- CLabelUI -----------------------------------------------------------------------------------

CLabelUI::CLabelUI() = default;

const char* CLabelUI::GetClass() const { return "LabelUI"; }

// Names are compared without case, and an unknown name is passed on to the base, so a label also
// answers to every name its base answers to.
void* CLabelUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "Label")) return this;
  return CControlUI::GetInterface(name);
}

void CLabelUI::SetText(const char* text) {
  // A null text counts as empty, and an unchanged text returns here, so no repaint and no parent
  // relayout happen for a no-op.
  if (m_sText == (text ? text : "")) return;
  CControlUI::SetText(text);
  // With auto width the control's width depends on the text, so the parent has to lay out again.
  if (m_bAutoCalcWidth) NeedParentUpdate();
}

void CLabelUI::SetTextStyle(unsigned style) {
  m_uTextStyle = style;
  Invalidate();
}
void CLabelUI::SetTextColor(uint32_t argb) {
  m_dwTextColor = argb;
  Invalidate();
}
void CLabelUI::SetDisabledTextColor(uint32_t argb) {
  m_dwDisabledTextColor = argb;
  Invalidate();
}
void CLabelUI::SetFont(int id) {
  m_iFont = id;
  // The font changes the measured text width, so an auto-width label needs a relayout as well as a
  // repaint.
  if (m_bAutoCalcWidth) NeedParentUpdate();
  Invalidate();
}
// The padding is stored as given and scaled each time it is read, so callers always work in scaled
// units.
RECT CLabelUI::GetTextPadding() const { return ScaleRect(m_rcTextPadding); }
void CLabelUI::SetTextPadding(RECT padding) {
  m_rcTextPadding = padding;
  Invalidate();
}
void CLabelUI::SetAutoCalcWidth(bool autoCalc) {
  m_bAutoCalcWidth = autoCalc;
  NeedParentUpdate();
}

// The width comes from measuring the text on one line, with word break masked out and 0 as the
// limit, plus the left and right padding; for example, text measuring 60 with padding 4 and 6
// gives cx = 70.
SIZE CLabelUI::EstimateSize(SIZE szAvailable) {
  SIZE size = CControlUI::EstimateSize(szAvailable);
  if (m_bAutoCalcWidth && m_pManager) {
    const CDuiString text = GetText();
    const RECT pad = GetTextPadding();
    const SIZE textSize =
        CRenderEngine::MeasureText(text.view(), m_pManager->GetFontDesc(m_iFont), m_pManager->IsFontUnderline(m_iFont),
                                   m_uTextStyle & ~DT_WORDBREAK, 0, CResourceManager::GetInstance()->GetTextLanguage());
    size.cx = textSize.cx + pad.left + pad.right;
    // A single-line label without a fixed height reports no height of its own.
    if (m_cxyFixed.cy == 0 && !(m_uTextStyle & DT_WORDBREAK)) size.cy = 0;
  }
  return size;
}

// Null name or value is treated as empty here, but the original pointers are what the base
// receives for names not handled here.
void CLabelUI::SetAttribute(const char* pname, const char* pvalue) {
  const std::string_view name = pname ? pname : "";
  const char* value = pvalue ? pvalue : "";
  uint32_t colour = 0;
  RECT rc;
  if (EqualsNoCase(name, "align")) {
    SetTextStyle(ParseAlign(value, m_uTextStyle, false));
  } else if (EqualsNoCase(name, "valign")) {
    SetTextStyle(ParseAlign(value, m_uTextStyle, true));
  } else if (EqualsNoCase(name, "endellipsis")) {
    SetTextStyle(ParseBool(value) ? (m_uTextStyle | DT_END_ELLIPSIS) : (m_uTextStyle & ~DT_END_ELLIPSIS));
  } else if (EqualsNoCase(name, "wordbreak") || EqualsNoCase(name, "multiline")) {
    // Word break and single line are kept mutually exclusive: turning one on clears the other.
    SetTextStyle(ParseBool(value) ? ((m_uTextStyle | DT_WORDBREAK) & ~DT_SINGLELINE)
                                  : ((m_uTextStyle & ~DT_WORDBREAK) | DT_SINGLELINE));
  } else if (EqualsNoCase(name, "font")) {
    // An unparsable font value gives -1.
    SetFont(ParseInt(value, -1));
  } else if (EqualsNoCase(name, "textcolor")) {
    // A colour that fails to parse leaves the current colour unchanged; the other colour
    // attributes work the same way.
    if (ParseColor(value, &colour)) SetTextColor(colour);
  } else if (EqualsNoCase(name, "disabledtextcolor")) {
    if (ParseColor(value, &colour)) SetDisabledTextColor(colour);
  } else if (EqualsNoCase(name, "textpadding")) {
    if (ParseRect(value, &rc, true)) SetTextPadding(rc);
  } else if (EqualsNoCase(name, "autocalcwidth")) {
    SetAutoCalcWidth(ParseBool(value));
  } else {
    CControlUI::SetAttribute(pname, pvalue);
  }
}

// Zero means "not set" at every step. A disabled control ignores the caller's colour and uses its
// disabled colour, then the manager's default disabled colour, then opaque grey. An enabled one
// uses the caller's colour, then its own text colour, then the manager's default font colour, then
// opaque black; for example, 0 passed in with no text colour set and a manager present gives the
// manager's default.
uint32_t CLabelUI::ResolveTextColor(uint32_t colour) const {
  if (!IsEnabled()) {
    if (m_dwDisabledTextColor) return m_dwDisabledTextColor;
    return m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFF808080;
  }
  if (colour) return colour;
  if (m_dwTextColor) return m_dwTextColor;
  return m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000;
}

// Empty text draws nothing; without a manager the font is null and underline is off.
void CLabelUI::DrawLabelText(cairo_t* cr, const CDuiString& text, uint32_t colour) {
  if (text.IsEmpty()) return;
  RECT rc = m_rcItem;
  rc.Deflate(GetTextPadding());
  const PangoFontDescription* font = m_pManager ? m_pManager->GetFontDesc(m_iFont) : nullptr;
  const bool underline = m_pManager && m_pManager->IsFontUnderline(m_iFont);
  CRenderEngine::DrawText(cr, rc, text.view(), ResolveTextColor(colour), font, underline, m_uTextStyle,
                          CResourceManager::GetInstance()->GetTextLanguage());
}

// Passing 0 lets ResolveTextColor fall back to the label's own colours.
void CLabelUI::PaintText(cairo_t* cr) { DrawLabelText(cr, GetText(), 0); }

// --- CButtonUI ----------------------------------------------------------------------------------

CButtonUI::CButtonUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }

const char* CButtonUI::GetClass() const { return "ButtonUI"; }

void* CButtonUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "Button")) return this;
  return CLabelUI::GetInterface(name);
}

// Only an enabled button with keyboard input enabled is a tab stop.
unsigned CButtonUI::GetControlFlags() const { return IsKeyboardEnabled() && IsEnabled() ? UIFLAG_TABSTOP : 0; }

// When the base refuses activation, no click notification is sent.
bool CButtonUI::Activate() {
  if (!CControlUI::Activate()) return false;
  SendNotify(DUI_MSGTYPE_CLICK);
  return true;
}

void CButtonUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  // Disabling clears every state bit, so a button disabled while hot, pushed or captured does not
  // keep that look or keep tracking the mouse.
  if (!enabled) m_uButtonState = 0;
}

void CButtonUI::DoEvent(TEventUI& event) {
  // With mouse input off, mouse events are passed to the parent, or to the label handler when
  // there is no parent, so the button reacts to none of them.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent) m_pParent->DoEvent(event);
    else CLabelUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      CLabelUI::DoEvent(event);
      return;
    case UIEVENT_KEYDOWN:
      // Space or Enter activates the button; other keys go on to the label handler.
      if (IsKeyboardEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) {
        Activate();
        return;
      }
      break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // A press or double click inside an enabled button marks it pushed and captures it; a press
      // outside changes nothing but is still consumed.
      if (PtInRect(m_rcItem, event.ptMouse) && IsEnabled()) {
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      // While captured, the pushed flag follows whether the pointer is inside, and a repaint
      // happens only when that flag flips, so dragging out and back in toggles the pushed look
      // twice.
      if (m_uButtonState & UISTATE_CAPTURED) {
        const bool inside = PtInRect(m_rcItem, event.ptMouse);
        if (inside != ((m_uButtonState & UISTATE_PUSHED) != 0)) {
          m_uButtonState = inside ? (m_uButtonState | UISTATE_PUSHED) : (m_uButtonState & ~UISTATE_PUSHED);
          Invalidate();
        }
      }
      return;
    case UIEVENT_BUTTONUP:
      // Release ends the capture and sends a click only when the pointer is still inside; a
      // release without a captured press does nothing.
      if (m_uButtonState & UISTATE_CAPTURED) {
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        if (PtInRect(m_rcItem, event.ptMouse)) Activate();
      }
      return;
    case UIEVENT_CONTEXTMENU:
      // The menu notification carries the event's wParam and lParam unchanged.
      if (IsContextMenuUsed()) SendNotify(DUI_MSGTYPE_MENU, event.wParam, event.lParam);
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      // Leaving clears only the hot flag; a captured press keeps tracking through mouse moves.
      if (m_uButtonState & UISTATE_HOT) {
        m_uButtonState &= ~UISTATE_HOT;
        Invalidate();
      }
      return;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CButtonUI::SetNormalImage(const char* image) {
  m_sNormalImage = image;
  Invalidate();
}
void CButtonUI::SetHotImage(const char* image) {
  m_sHotImage = image;
  Invalidate();
}
void CButtonUI::SetPushedImage(const char* image) {
  m_sPushedImage = image;
  Invalidate();
}
void CButtonUI::SetFocusedImage(const char* image) {
  m_sFocusedImage = image;
  Invalidate();
}
void CButtonUI::SetDisabledImage(const char* image) {
  m_sDisabledImage = image;
  Invalidate();
}
void CButtonUI::SetHotForeImage(const char* image) {
  m_sHotForeImage = image;
  Invalidate();
}
void CButtonUI::SetHotBkColor(uint32_t argb) {
  m_dwHotBkColor = argb;
  Invalidate();
}
void CButtonUI::SetPushedBkColor(uint32_t argb) {
  m_dwPushedBkColor = argb;
  Invalidate();
}
void CButtonUI::SetHotTextColor(uint32_t argb) {
  m_dwHotTextColor = argb;
  Invalidate();
}
void CButtonUI::SetPushedTextColor(uint32_t argb) {
  m_dwPushedTextColor = argb;
  Invalidate();
}

void CButtonUI::SetAttribute(const char* pname, const char* pvalue) {
  const std::string_view name = pname ? pname : "";
  const char* value = pvalue ? pvalue : "";
  uint32_t colour = 0;
  if (EqualsNoCase(name, "normalimage")) SetNormalImage(value);
  else if (EqualsNoCase(name, "hotimage")) SetHotImage(value);
  else if (EqualsNoCase(name, "pushedimage")) SetPushedImage(value);
  else if (EqualsNoCase(name, "focusedimage")) SetFocusedImage(value);
  else if (EqualsNoCase(name, "disabledimage")) SetDisabledImage(value);
  else if (EqualsNoCase(name, "hotforeimage")) SetHotForeImage(value);
  else if (EqualsNoCase(name, "pushedforeimage")) m_sPushedForeImage = value;
  else if (EqualsNoCase(name, "hotbkcolor")) {
    if (ParseColor(value, &colour)) SetHotBkColor(colour);
  } else if (EqualsNoCase(name, "pushedbkcolor")) {
    if (ParseColor(value, &colour)) SetPushedBkColor(colour);
  } else if (EqualsNoCase(name, "disabledbkcolor")) {
    if (ParseColor(value, &colour)) m_dwDisabledBkColor = colour;
  } else if (EqualsNoCase(name, "hottextcolor")) {
    if (ParseColor(value, &colour)) SetHotTextColor(colour);
  } else if (EqualsNoCase(name, "pushedtextcolor")) {
    if (ParseColor(value, &colour)) SetPushedTextColor(colour);
  } else if (EqualsNoCase(name, "focusedtextcolor")) {
    if (ParseColor(value, &colour)) m_dwFocusedTextColor = colour;
  } else if (EqualsNoCase(name, "hotbordercolor")) {
    if (ParseColor(value, &colour)) m_dwHotBorderColor = colour;
  } else {
    CLabelUI::SetAttribute(pname, pvalue);
  }
}

// Disabled beats pushed, which beats hot, and a zero colour at any step keeps the plain back
// colour. The hot test also matches a pushed button, so a pushed button with no pushed colour
// shows the hot colour.
void CButtonUI::PaintBkColor(cairo_t* cr) {
  uint32_t colour = m_dwBackColor;
  if (!IsEnabled()) {
    if (m_dwDisabledBkColor) colour = m_dwDisabledBkColor;
  } else if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedBkColor) {
    colour = m_dwPushedBkColor;
  } else if ((m_uButtonState & (UISTATE_HOT | UISTATE_PUSHED)) && m_dwHotBkColor) {
    colour = m_dwHotBkColor;
  }
  CRenderEngine::DrawColor(cr, m_rcItem, colour, GetBorderRound());
}

// Same precedence as the background, with focus as the last step; a disabled button with no
// disabled image draws the normal image, and nothing is drawn when the chosen image is empty.
void CButtonUI::PaintStatusImage(cairo_t* cr) {
  const CDuiString* image = &m_sNormalImage;
  if (!IsEnabled()) {
    if (!m_sDisabledImage.IsEmpty()) image = &m_sDisabledImage;
  } else if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedImage.IsEmpty()) {
    image = &m_sPushedImage;
  } else if ((m_uButtonState & (UISTATE_HOT | UISTATE_PUSHED)) && !m_sHotImage.IsEmpty()) {
    image = &m_sHotImage;
  } else if (IsFocused() && !m_sFocusedImage.IsEmpty()) {
    image = &m_sFocusedImage;
  }
  if (!image->IsEmpty()) DrawImage(cr, *image);
}

void CButtonUI::PaintForeImage(cairo_t* cr) {
  if (!IsEnabled()) {
    // A disabled button's icon fades as its text greys.
    if (!m_sForeImage.IsEmpty()) DrawImage(cr, m_sForeImage, "fade='90'");
    return;
  }
  {
    // Pushed falls back to the hot fore image when no pushed fore image is set, because the hot
    // test also matches the pushed flag.
    if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedForeImage.IsEmpty()) {
      DrawImage(cr, m_sPushedForeImage);
      return;
    }
    if ((m_uButtonState & (UISTATE_HOT | UISTATE_PUSHED)) && !m_sHotForeImage.IsEmpty()) {
      DrawImage(cr, m_sHotForeImage);
      return;
    }
  }
  // With neither state image set, the base draws the ordinary fore image.
  CControlUI::PaintForeImage(cr);
}

// The colour stays 0 when no state colour applies, so DrawLabelText falls back to the label's
// colours; a disabled button always ends up with the disabled colour.
void CButtonUI::PaintText(cairo_t* cr) {
  uint32_t colour = 0;
  if (IsEnabled()) {
    if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor) colour = m_dwPushedTextColor;
    else if ((m_uButtonState & (UISTATE_HOT | UISTATE_PUSHED)) && m_dwHotTextColor) colour = m_dwHotTextColor;
    else if (IsFocused() && m_dwFocusedTextColor) colour = m_dwFocusedTextColor;
  }
  DrawLabelText(cr, GetText(), colour);
}

void CButtonUI::PaintBorder(cairo_t* cr) {
  // The hot border applies only to an enabled, unfocused, hot button with a hot border colour; a
  // left border width of 0 or less makes it a 1-unit border on all sides. In every other case the
  // base draws the normal border.
  if (!m_bFocused && IsEnabled() && (m_uButtonState & UISTATE_HOT) && m_dwHotBorderColor) {
    const RECT widths = ScaleRect(m_rcBorderSize);
    CRenderEngine::DrawBorder(cr, m_rcItem, widths.left > 0 ? widths : RECT{1, 1, 1, 1}, m_dwHotBorderColor,
                              GetBorderRound());
    return;
  }
  CControlUI::PaintBorder(cr);
}

// --- COptionUI ----------------------------------------------------------------------------------

COptionUI::~COptionUI() {
  // Drops this option from the manager's group list when it is destroyed.
  if (m_pManager && !m_sGroupName.IsEmpty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

const char* COptionUI::GetClass() const { return "OptionUI"; }

void* COptionUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "Option")) return this;
  return CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  CButtonUI::SetManager(manager, parent, init);
  // Joining the group happens only on the initialising call and only when a manager and a group
  // name are present.
  if (init && manager && !m_sGroupName.IsEmpty()) manager->AddOptionGroup(m_sGroupName, this);
}

// Leaves the old group and joins the new one; setting the same name again is a no-op.
void COptionUI::SetGroup(const char* group) {
  const CDuiString name = group ? group : "";
  if (name == m_sGroupName) return;
  if (m_pManager && !m_sGroupName.IsEmpty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
  m_sGroupName = name;
  if (m_pManager && !m_sGroupName.IsEmpty()) m_pManager->AddOptionGroup(m_sGroupName, this);
  // Re-applying the current state without an event makes a selected option that joins a group
  // clear the group's other members.
  Selected(m_bSelected, false);
}

void COptionUI::Selected(bool selected, bool triggerEvent) {
  // An unchanged state returns early, except when selecting a grouped option: that case runs again
  // so the other members are cleared even if this one was already selected.
  if (m_bSelected == selected && !(selected && !m_sGroupName.IsEmpty())) return;
  const bool changed = m_bSelected != selected;
  m_bSelected = selected;
  if (selected) m_uButtonState |= UISTATE_SELECTED;
  else m_uButtonState &= ~UISTATE_SELECTED;
  if (m_pManager && !m_sGroupName.IsEmpty() && selected) {
    if (const auto* group = m_pManager->GetOptionGroup(m_sGroupName)) {
      // Iterates a copy of the member list, so the loop does not rely on the manager's list during
      // the nested Selected calls.
      const std::vector<CControlUI*> members = *group;
      for (CControlUI* member : members) {
        if (member == this) continue;
        // Members that do not answer to "Option" are skipped; the others are cleared without an
        // event.
        if (auto* option = static_cast<COptionUI*>(member->GetInterface("Option"))) option->Selected(false, false);
      }
    }
  }
  // If only the other members changed, there is no tab switch, no repaint and no notification.
  if (!changed) return;
  if (selected) SelectBoundTab();
  Invalidate();
  if (triggerEvent && m_pManager) SendNotify(DUI_MSGTYPE_SELECTCHANGED, selected ? 1 : 0);
}

// Needs a manager, a layout name and an index of 0 or more; nothing happens if the named control
// is not found or is not a tab layout.
void COptionUI::SelectBoundTab() {
  if (!m_pManager || m_sBindTabLayoutName.IsEmpty() || m_iBindTabIndex < 0) return;
  if (CControlUI* control = m_pManager->FindControl(m_sBindTabLayoutName)) {
    if (auto* tab = static_cast<CTabLayoutUI*>(control->GetInterface("TabLayout"))) tab->SelectItem(m_iBindTabIndex);
  }
}

// A grouped option only ever selects itself, like a radio button; an ungrouped one toggles, like a
// check box. Both send "selectchanged" through Selected.
bool COptionUI::Activate() {
  if (!CButtonUI::Activate()) return false;
  if (!m_sGroupName.IsEmpty()) Selected(true);
  else Selected(!m_bSelected);
  return true;
}

void COptionUI::SetSelectedImage(const char* image) {
  m_sSelectedImage = image;
  Invalidate();
}
void COptionUI::SetSelectedHotImage(const char* image) {
  m_sSelectedHotImage = image;
  Invalidate();
}
void COptionUI::SetSelectedTextColor(uint32_t argb) {
  m_dwSelectedTextColor = argb;
  Invalidate();
}
void COptionUI::SetSelectedBkColor(uint32_t argb) {
  m_dwSelectedBkColor = argb;
  Invalidate();
}
void COptionUI::SetSelectedForeImage(const char* image) {
  m_sSelectedForeImage = image;
  Invalidate();
}
void COptionUI::SetBindTabLayoutName(const char* name) { m_sBindTabLayoutName = name; }

void COptionUI::SetAttribute(const char* pname, const char* pvalue) {
  const std::string_view name = pname ? pname : "";
  const char* value = pvalue ? pvalue : "";
  uint32_t colour = 0;
  RECT rc;
  if (EqualsNoCase(name, "group")) SetGroup(value);
  else if (EqualsNoCase(name, "selected")) Selected(ParseBool(value), false);
  else if (EqualsNoCase(name, "selectedimage")) SetSelectedImage(value);
  else if (EqualsNoCase(name, "selectedhotimage")) SetSelectedHotImage(value);
  else if (EqualsNoCase(name, "selectedpushedimage")) m_sSelectedPushedImage = value;
  else if (EqualsNoCase(name, "selectedforeimage") || EqualsNoCase(name, "foreselectedimage")) SetSelectedForeImage(value);
  else if (EqualsNoCase(name, "bindtabindex")) SetBindTabLayoutIndex(ParseInt(value, -1));
  else if (EqualsNoCase(name, "bindtablayoutname")) SetBindTabLayoutName(value);
  else if (EqualsNoCase(name, "selectedtextcolor")) {
    if (ParseColor(value, &colour)) SetSelectedTextColor(colour);
  } else if (EqualsNoCase(name, "selectedbkcolor")) {
    if (ParseColor(value, &colour)) SetSelectedBkColor(colour);
  } else if (EqualsNoCase(name, "selectedhotbkcolor")) {
    if (ParseColor(value, &colour)) m_dwSelectedHotBkColor = colour;
  } else if (EqualsNoCase(name, "selectedbordercolor")) {
    if (ParseColor(value, &colour)) m_dwSelectedBorderColor = colour;
  } else if (EqualsNoCase(name, "selectedbordersize")) {
    if (ParseRect(value, &rc, true)) m_rcSelectedBorderSize = rc;
  } else {
    CButtonUI::SetAttribute(pname, pvalue);
  }
}

// A selected, enabled option uses the selected-hot colour while hot, else the selected colour;
// when the chosen colour is zero it paints like a button.
void COptionUI::PaintBkColor(cairo_t* cr) {
  if (m_bSelected && IsEnabled()) {
    uint32_t colour = m_dwSelectedBkColor;
    if ((m_uButtonState & UISTATE_HOT) && m_dwSelectedHotBkColor) colour = m_dwSelectedHotBkColor;
    if (colour) {
      CRenderEngine::DrawColor(cr, m_rcItem, colour, GetBorderRound());
      return;
    }
  }
  CButtonUI::PaintBkColor(cr);
}

// A selected option prefers its pushed image, then its hot image, then the plain selected image;
// the pushed and hot images are used only while enabled. When the chosen image is empty it draws
// like a button.
void COptionUI::PaintStatusImage(cairo_t* cr) {
  if (m_bSelected) {
    const CDuiString* image = &m_sSelectedImage;
    if (IsEnabled() && (m_uButtonState & UISTATE_PUSHED) && !m_sSelectedPushedImage.IsEmpty()) {
      image = &m_sSelectedPushedImage;
    } else if (IsEnabled() && (m_uButtonState & (UISTATE_HOT | UISTATE_PUSHED)) && !m_sSelectedHotImage.IsEmpty()) {
      image = &m_sSelectedHotImage;
    }
    if (!image->IsEmpty()) {
      // A disabled selected option keeps its picture; only its text greys.
      DrawImage(cr, *image, IsEnabled() ? nullptr : "fade='110'");
      return;
    }
  }
  CButtonUI::PaintStatusImage(cr);
}

void COptionUI::PaintForeImage(cairo_t* cr) {
  if (m_bSelected && !m_sSelectedForeImage.IsEmpty()) {
    DrawImage(cr, m_sSelectedForeImage);
    return;
  }
  CButtonUI::PaintForeImage(cr);
}

// The selected text colour applies only while enabled; a disabled selected option gets the
// disabled colour through the button path.
void COptionUI::PaintText(cairo_t* cr) {
  if (m_bSelected && m_dwSelectedTextColor && IsEnabled()) {
    DrawLabelText(cr, GetText(), m_dwSelectedTextColor);
    return;
  }
  CButtonUI::PaintText(cr);
}

// A selected option with a selected border colour draws the selected border sizes with no corner
// rounding. When disabled, ResolveTextColor(0) gives the disabled text colour, so the border greys
// with the text.
void COptionUI::PaintBorder(cairo_t* cr) {
  if (m_bSelected && m_dwSelectedBorderColor) {
    const RECT widths = ScaleRect(m_rcSelectedBorderSize);
    CRenderEngine::DrawBorder(cr, m_rcItem, widths, IsEnabled() ? m_dwSelectedBorderColor : ResolveTextColor(0),
                              SIZE{});
    return;
  }
  CButtonUI::PaintBorder(cr);
}

}  // namespace vantor::ui
