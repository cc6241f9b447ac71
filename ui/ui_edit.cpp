/*
 * Implements a single-line text edit control on top of the label control, with a caret, a
 * selection, horizontal scrolling, password masking and a blinking caret. m_caret and m_anchor are
 * byte offsets into the UTF-8 text, and the selection lies between them. The layout helpers map
 * these offsets into the displayed string, which in password mode has one bullet per character,
 * and Pango turns display offsets into pixel x positions. DoEvent drives everything: mouse events
 * map points to offsets, and key and char events edit the text through InsertText or
 * DeleteSelection and then Changed. Painting shifts the layout left by m_nScrollX, which
 * EnsureCaretVisible keeps updated.
 */
#include "ui/ui_edit.h"

#include <algorithm>
#include <cmath>

#include "ui/ui_manager.h"
#include "ui/ui_resource.h"

namespace vantor::ui {

namespace {

// The bullet is three bytes, so a password's display offsets are three times its character counts.
constexpr std::string_view kBullet = "\xE2\x80\xA2";  // U+2022, what a password shows per character

// Counts the characters in the first end bytes of s, with end clamped to the string's length.
size_t CharCount(std::string_view s, size_t end) { return Utf8Length(s.substr(0, std::min(end, s.size()))); }

// Returns the byte offset of character number chars, or s.size() when s has fewer characters.
size_t ByteOfChar(std::string_view s, size_t chars) {
  size_t at = 0;
  for (size_t i = 0; i < chars && at < s.size(); ++i) at = Utf8Next(s, at);
  return at;
}

}  // namespace

// The control is single-line and vertically centred, with 8 pixels of padding on the left and
// right, and it asks for the I-beam cursor.
CEditUI::CEditUI() {
  m_uTextStyle = DT_SINGLELINE | DT_VCENTER;
  m_rcTextPadding = RECT{8, 0, 8, 0};
  m_cursor = Cursor::IBeam;
  m_bHasCursor = true;
}

const char* CEditUI::GetClass() const { return "EditUI"; }

void* CEditUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "Edit")) return this;
  return CLabelUI::GetInterface(name);
}

// The control is a tab stop and sets its own cursor only while it is both enabled and
// keyboard-enabled.
unsigned CEditUI::GetControlFlags() const { return IsEnabled() && IsKeyboardEnabled() ? UIFLAG_TABSTOP | UIFLAG_SETCURSOR : 0; }

// When the text is unchanged, this returns early and the caret and scroll stay as they were.
// Otherwise the caret and anchor collapse to the end and scrolling resets. No textchanged
// notification is sent from here.
void CEditUI::SetText(const char* text) {
  const std::string clean = SanitizeUtf8(text ? text : "");
  if (m_sText == clean.c_str()) return;
  CControlUI::SetText(clean.c_str());
  m_caret = m_anchor = m_sText.str().size();
  m_nScrollX = 0;
  if (IsFocused()) EnsureCaretVisible();
}

// Negative counts become 0, and InsertText treats 0 as no limit.
void CEditUI::SetMaxChar(int count) { m_nMaxChar = std::max(0, count); }

void CEditUI::SetReadOnly(bool readOnly) {
  m_bReadOnly = readOnly;
  Invalidate();
}

void CEditUI::SetPasswordMode(bool password) {
  m_bPassword = password;
  Invalidate();
}

void CEditUI::SetPromptText(const char* text) {
  m_sPrompt = text;
  Invalidate();
}

int CEditUI::GetSelStart() const { return static_cast<int>(std::min(m_caret, m_anchor)); }
int CEditUI::GetSelEnd() const { return static_cast<int>(std::max(m_caret, m_anchor)); }

void CEditUI::SetSel(int start, int end) {
  const std::string& text = m_sText.str();
  // A negative index means the end of the text. An index inside a multi-byte character steps back
  // to that character's first byte, which has the top bits 10 clear. For example, index 2 in "añ"
  // (bytes 61 C3 B1) stays 2, and index 3 becomes 2.
  auto clampIndex = [&](int i) {
    size_t at = i < 0 ? text.size() : std::min(static_cast<size_t>(i), text.size());
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
  };
  m_anchor = clampIndex(start);
  m_caret = clampIndex(end);
  EnsureCaretVisible();
  Invalidate();
}

void CEditUI::SetSelAll() { SetSel(0, -1); }

// Replaces the selection, and notifies only when something was actually inserted.
void CEditUI::SetReplaceSel(const char* text) {
  if (InsertText(text ? text : "")) Changed();
}

std::string CEditUI::DisplayText() const {
  if (!m_bPassword) return m_sText.str();
  std::string out;
  const size_t n = Utf8Length(m_sText.view());
  for (size_t i = 0; i < n; ++i) out += kBullet;
  return out;
}

// Maps a byte offset in the real text to one in the displayed text. For example, with the password
// "añb" and index 3 (just after ñ), the offset covers 2 characters, giving 6.
size_t CEditUI::ToDisplayIndex(size_t index) const {
  if (!m_bPassword) return index;
  return CharCount(m_sText.view(), index) * kBullet.size();
}

// Reverses ToDisplayIndex. For example, 6 / 3 gives 2 characters, and so byte 3 in "añb".
size_t CEditUI::FromDisplayIndex(size_t index) const {
  if (!m_bPassword) return index;
  return ByteOfChar(m_sText.view(), index / kBullet.size());
}

RECT CEditUI::GetTextRect() const {
  RECT rc = m_rcItem;
  rc.Deflate(GetTextPadding());
  return rc;
}

PangoLayout* CEditUI::MakeLayout() const {
  const PangoFontDescription* font = m_pManager ? m_pManager->GetFontDesc(m_iFont) : nullptr;
  return CRenderEngine::CreateLayout(DisplayText(), font, false, CResourceManager::GetInstance()->GetTextLanguage());
}

// Uses the strong cursor's x in layout pixels, where 0 is the start of the text, before scrolling.
int CEditUI::CaretX(PangoLayout* layout, size_t index) const {
  PangoRectangle strong;
  pango_layout_get_cursor_pos(layout, static_cast<int>(ToDisplayIndex(index)), &strong, nullptr);
  return PANGO_PIXELS(strong.x);
}

// Converts a window point to text coordinates by removing the text rectangle's left edge and
// adding the scroll. y is 0 because the layout has one line. A non-zero trailing count means the
// point fell in the back half of a character, so the index moves past that many characters. The
// result is then mapped back to a byte offset in the real text.
size_t CEditUI::IndexFromPoint(POINT pt) {
  LayoutPtr layout(MakeLayout());
  const RECT rc = GetTextRect();
  const int x = pt.x - rc.left + m_nScrollX;
  int index = 0, trailing = 0;
  pango_layout_xy_to_index(layout.get(), x * PANGO_SCALE, 0, &index, &trailing);
  const std::string display = DisplayText();
  size_t at = std::min(static_cast<size_t>(std::max(0, index)), display.size());
  for (int i = 0; i < trailing; ++i) at = Utf8Next(display, at);
  return FromDisplayIndex(at);
}

// Scrolls only as far as needed. For example, with a text width of 101 (usable 100), caret x 150
// and scroll 0, the caret is 150 past the scroll, so the scroll becomes 50. The final clamp stops
// the scroll from passing the point where the text's end meets the right edge, and resets it to 0
// for short text.
void CEditUI::EnsureCaretVisible() {
  const RECT rc = GetTextRect();
  if (rc.Width() <= 0) return;
  LayoutPtr layout(MakeLayout());
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
  const int x = CaretX(layout.get(), m_caret);
  const int width = rc.Width() - 1;
  if (x - m_nScrollX < 0) m_nScrollX = x;
  else if (x - m_nScrollX > width) m_nScrollX = x - width;
  m_nScrollX = std::clamp(m_nScrollX, 0, std::max(0, logical.width - width));
  UpdateTextInput();
}

// Reports the caret, in window coordinates, to the manager's text input as a 1-pixel-wide
// rectangle spanning the item's height. It does nothing unless the control is focused.
void CEditUI::UpdateTextInput() {
  if (!m_pManager || !IsFocused()) return;
  LayoutPtr layout(MakeLayout());
  const RECT rc = GetTextRect();
  const int x = rc.left + CaretX(layout.get(), m_caret) - m_nScrollX;
  m_pManager->SetTextInput(true, RECT{x, m_rcItem.top, x + 1, m_rcItem.bottom});
}

// Shows the caret at once, so it stays visible while the user types or moves it. Each tick of
// kCaretTimer then toggles it in DoEvent.
void CEditUI::RestartCaretBlink() {
  m_bCaretShown = true;
  if (m_pManager && IsFocused()) m_pManager->SetTimer(this, kCaretTimer, 530);
}

// Without extend the selection collapses onto the caret. With extend the anchor stays, so the
// selection grows or shrinks.
void CEditUI::MoveCaret(size_t to, bool extend) {
  m_caret = std::min(to, m_sText.str().size());
  if (!extend) m_anchor = m_caret;
  EnsureCaretVisible();
  RestartCaretBlink();
  Invalidate();
}

// Returns false when nothing is selected, so callers can fall back to deleting a single character.
bool CEditUI::DeleteSelection() {
  if (m_caret == m_anchor) return false;
  const size_t from = std::min(m_caret, m_anchor), to = std::max(m_caret, m_anchor);
  m_sText.str().erase(from, to - from);
  m_caret = m_anchor = from;
  return true;
}

// Filters the input before inserting: it drops control characters (a leading byte below 0x20, or
// 0x7F), and in number-only mode it drops everything but ASCII digits. The kept text is cut to the
// characters that fit under m_nMaxChar, counting the selection as already removed. For example,
// with a limit of 5, 4 characters present and 1 selected, room is 2, so typing "xyz" inserts "xy".
// It returns false, and leaves the selection untouched, when read-only or when nothing is left to
// insert.
bool CEditUI::InsertText(std::string_view raw) {
  if (m_bReadOnly) return false;
  std::string text;
  const std::string clean = SanitizeUtf8(raw);
  for (size_t i = 0; i < clean.size(); i = Utf8Next(clean, i)) {
    const size_t next = Utf8Next(clean, i);
    const auto c = static_cast<unsigned char>(clean[i]);
    if (c < 0x20 || c == 0x7F) continue;  // one line: no control characters
    if (m_bNumberOnly && !(c >= '0' && c <= '9')) continue;
    text.append(clean, i, next - i);
  }
  const size_t selected = CharCount(m_sText.view(), std::max(m_caret, m_anchor)) - CharCount(m_sText.view(), std::min(m_caret, m_anchor));
  const size_t kept = Utf8Length(m_sText.view()) - selected;
  // Without a limit, room is the byte length, which is never fewer than the character count, so
  // nothing is cut.
  const size_t room = m_nMaxChar > 0 ? (static_cast<size_t>(m_nMaxChar) > kept ? static_cast<size_t>(m_nMaxChar) - kept : 0)
                                     : text.size();
  text.resize(ByteOfChar(text, room));
  if (text.empty()) return false;
  DeleteSelection();
  m_sText.str().insert(m_caret, text);
  m_caret += text.size();
  m_anchor = m_caret;
  return true;
}

// This is the common tail of every user edit. The notification goes out last, so handlers see the
// final text and caret.
void CEditUI::Changed() {
  EnsureCaretVisible();
  RestartCaretBlink();
  Invalidate();
  SendNotify(DUI_MSGTYPE_TEXTCHANGED);
}

void CEditUI::DoEvent(TEventUI& event) {
  // Mouse events on a control with the mouse disabled go to the parent instead. The strict
  // comparisons leave out the range markers themselves.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent) m_pParent->DoEvent(event);
    return;
  }
  const bool ctrl = (event.wKeyState & MK_CONTROL) != 0;
  const bool shift = (event.wKeyState & MK_SHIFT) != 0;
  const std::string& text = m_sText.str();
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      RestartCaretBlink();
      EnsureCaretVisible();
      Invalidate();
      return;
    // Losing focus collapses the selection onto the caret, stops the blink timer and turns text
    // input off.
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      m_bSelecting = false;
      m_anchor = m_caret;
      if (m_pManager) {
        m_pManager->KillTimer(this, kCaretTimer);
        m_pManager->SetTextInput(false, RECT{});
      }
      Invalidate();
      return;
    case UIEVENT_TIMER:
      if (event.wParam == kCaretTimer) {
        m_bCaretShown = !m_bCaretShown;
        Invalidate();
        return;
      }
      break;
    // Shift-click extends the selection from the existing anchor. m_bSelecting lets the following
    // mouse moves drag the caret until the button is released.
    case UIEVENT_BUTTONDOWN:
      if (IsEnabled()) {
        const size_t at = IndexFromPoint(event.ptMouse);
        MoveCaret(at, shift);
        m_bSelecting = true;
      }
      return;
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) SetSelAll();
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_bSelecting) MoveCaret(IndexFromPoint(event.ptMouse), true);
      return;
    case UIEVENT_BUTTONUP:
      m_bSelecting = false;
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      m_uState &= ~UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_KEYDOWN:
      if (!IsEnabled()) return;
      switch (event.chKey) {
        case VK_LEFT:
          // With a selection and no Shift, Left jumps to the selection's start rather than moving
          // one character. Right does the same to its end.
          if (!shift && m_caret != m_anchor) MoveCaret(std::min(m_caret, m_anchor), false);
          else MoveCaret(Utf8Prev(text, m_caret), shift);
          return;
        case VK_RIGHT:
          if (!shift && m_caret != m_anchor) MoveCaret(std::max(m_caret, m_anchor), false);
          else MoveCaret(Utf8Next(text, m_caret), shift);
          return;
        case VK_HOME:
          MoveCaret(0, shift);
          return;
        case VK_END:
          MoveCaret(text.size(), shift);
          return;
        // Deletes the selection if there is one, or else the whole character before the caret.
        case VK_BACK:
          if (m_bReadOnly) return;
          if (!DeleteSelection()) {
            if (m_caret == 0) return;
            const size_t from = Utf8Prev(text, m_caret);
            m_sText.str().erase(from, m_caret - from);
            m_caret = m_anchor = from;
          }
          Changed();
          return;
        case VK_DELETE:
          if (m_bReadOnly) return;
          if (!DeleteSelection()) {
            if (m_caret >= text.size()) return;
            m_sText.str().erase(m_caret, Utf8Next(text, m_caret) - m_caret);
          }
          Changed();
          return;
        // Return is reported to listeners even when the control is read-only.
        case VK_RETURN:
          SendNotify(DUI_MSGTYPE_RETURN);
          return;
        default:
          break;
      }
      // The letter keys arrive as virtual-key codes, which are upper case. Copy and cut do nothing
      // in password mode or with an empty selection. Cut copies even when read-only, but then
      // deletes nothing.
      if (ctrl) {
        const size_t from = std::min(m_caret, m_anchor), to = std::max(m_caret, m_anchor);
        if (event.chKey == 'A') {
          SetSelAll();
        } else if ((event.chKey == 'C' || event.chKey == 'X') && from != to && !m_bPassword) {
          SetClipboardText(text.substr(from, to - from));
          if (event.chKey == 'X' && !m_bReadOnly && DeleteSelection()) Changed();
        } else if (event.chKey == 'V') {
          if (InsertText(GetClipboardText())) Changed();
        }
      }
      // Unhandled keys are swallowed rather than passed to the label.
      return;
    case UIEVENT_KEYUP:
      return;
    case UIEVENT_CHAR: {
      // Characters typed with Ctrl held are ignored, since Ctrl shortcuts are handled under
      // key-down. Control characters such as Tab or Return are dropped by InsertText.
      if (!IsEnabled() || ctrl) return;
      std::string typed;
      AppendUtf8(typed, event.chKey);
      if (InsertText(typed)) Changed();
      return;
    }
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CEditUI::SetAttribute(const char* pname, const char* pvalue) {
  const std::string_view name = pname ? pname : "";
  const char* value = pvalue ? pvalue : "";
  uint32_t colour = 0;
  // A colour attribute that fails to parse leaves the previous colour in place. The prompt has two
  // alias attribute names each for its text and its colour.
  if (EqualsNoCase(name, "maxchar")) SetMaxChar(ParseInt(value, 255));
  else if (EqualsNoCase(name, "numberonly")) SetNumberOnly(ParseBool(value));
  else if (EqualsNoCase(name, "readonly")) SetReadOnly(ParseBool(value));
  else if (EqualsNoCase(name, "password")) SetPasswordMode(ParseBool(value));
  else if (EqualsNoCase(name, "prompttext") || EqualsNoCase(name, "tipvalue")) SetPromptText(value);
  else if (EqualsNoCase(name, "promptcolor") || EqualsNoCase(name, "tipvaluecolor")) {
    if (ParseColor(value, &colour)) m_dwPromptColor = colour;
  } else if (EqualsNoCase(name, "selbkcolor")) {
    if (ParseColor(value, &colour)) m_dwSelBkColor = colour;
  } else if (EqualsNoCase(name, "caretcolor")) {
    if (ParseColor(value, &colour)) m_dwCaretColor = colour;
  } else if (EqualsNoCase(name, "hotbordercolor")) {
    if (ParseColor(value, &colour)) m_dwHotBorderColor = colour;
  } else if (EqualsNoCase(name, "normalimage")) {
    m_sNormalImage = value;
  } else if (EqualsNoCase(name, "hotimage")) {
    m_sHotImage = value;
  } else if (EqualsNoCase(name, "focusedimage")) {
    m_sFocusedImage = value;
  } else if (EqualsNoCase(name, "disabledimage")) {
    m_sDisabledImage = value;
  } else if (EqualsNoCase(name, "text")) {
    SetText(value);
  } else {
    CLabelUI::SetAttribute(pname, pvalue);
  }
}

// Calls CControlUI's background painting directly, bypassing CLabelUI's version.
void CEditUI::PaintBkColor(cairo_t* cr) { CControlUI::PaintBkColor(cr); }

// Priority is disabled, then focused, then hot, then normal. A state whose image is empty falls
// through to the next.
void CEditUI::PaintStatusImage(cairo_t* cr) {
  const CDuiString* image = &m_sNormalImage;
  if (!IsEnabled() && !m_sDisabledImage.IsEmpty()) image = &m_sDisabledImage;
  else if (IsFocused() && !m_sFocusedImage.IsEmpty()) image = &m_sFocusedImage;
  else if ((m_uState & UISTATE_HOT) && !m_sHotImage.IsEmpty()) image = &m_sHotImage;
  if (!image->IsEmpty()) DrawImage(cr, *image);
}

void CEditUI::PaintText(cairo_t* cr) {
  const RECT rc = GetTextRect();
  if (rc.IsEmpty()) return;
  // The prompt shows only while the text is empty and the control is unfocused. Its text is used
  // as a resource text id when the table has one.
  if (m_sText.IsEmpty() && !IsFocused()) {
    if (!m_sPrompt.IsEmpty()) {
      CResourceManager* res = CResourceManager::GetInstance();
      const CDuiString prompt = res->HasText(m_sPrompt) ? res->GetText(m_sPrompt) : m_sPrompt;
      DrawLabelText(cr, prompt, IsEnabled() ? m_dwPromptColor : 0);
    }
    return;
  }
  LayoutPtr layout(MakeLayout());
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
  const double x = rc.left - m_nScrollX;
  // Centres the text vertically using integer division. For example, a height of 30 and a text
  // height of 17 give an offset of 6.
  const double y = rc.top + (rc.Height() - logical.height) / 2;
  cairo_save(cr);
  // Clipping is horizontal to the text rectangle but spans the item's full height, so scrolled
  // text never draws into the padding.
  cairo_rectangle(cr, rc.left, m_rcItem.top, rc.Width(), m_rcItem.Height());
  cairo_clip(cr);
  // The selection is filled before the text is drawn, so the text shows on top of it.
  if (IsFocused() && m_caret != m_anchor) {
    const int x1 = CaretX(layout.get(), std::min(m_caret, m_anchor));
    const int x2 = CaretX(layout.get(), std::max(m_caret, m_anchor));
    CRenderEngine::DrawColor(cr, RECT{static_cast<int>(x) + x1, static_cast<int>(y), static_cast<int>(x) + x2,
                                      static_cast<int>(y) + logical.height},
                             m_dwSelBkColor);
  }
  const uint32_t colour = ResolveTextColor(0);
  CRenderEngine::SetSourceColor(cr, colour);
  cairo_move_to(cr, x, std::floor(y));
  pango_cairo_show_layout(cr, layout.get());
  if (IsFocused() && m_bCaretShown && IsEnabled()) {
    const int cx = static_cast<int>(x) + CaretX(layout.get(), m_caret);
    // The caret is at least 1 pixel wide. It takes the text colour when no caret colour is set.
    const int w = std::max(1, Scale(1));
    CRenderEngine::DrawColor(cr, RECT{cx, static_cast<int>(y), cx + w, static_cast<int>(y) + logical.height},
                             m_dwCaretColor ? m_dwCaretColor : colour);
  }
  cairo_restore(cr);
}

void CEditUI::PaintBorder(cairo_t* cr) {
  // Hover gets its own border only when unfocused, enabled, hot and given a colour. It uses
  // 1-pixel sides when the scaled left border width is not positive.
  if (!m_bFocused && IsEnabled() && (m_uState & UISTATE_HOT) && m_dwHotBorderColor) {
    const RECT widths = ScaleRect(m_rcBorderSize);
    CRenderEngine::DrawBorder(cr, m_rcItem, widths.left > 0 ? widths : RECT{1, 1, 1, 1}, m_dwHotBorderColor,
                              GetBorderRound());
    return;
  }
  CLabelUI::PaintBorder(cr);
}

}  // namespace vantor::ui
