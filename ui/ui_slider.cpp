/*
 * CProgressUI is a label that fills the share of its rectangle given by value within [min, max].
 * It draws that share either as its fore colour, clipped so the rounded outline survives, or as
 * its fore image placed with a dest in unscaled, item-relative pixels. CSliderUI derives a thumb
 * position from the same value and draws a rounded track. It turns pointer, wheel and key input
 * back into values snapped to the step: during a drag it sends MOVEVALUECHANGED when enabled, and
 * it sends VALUECHANGED on release or on a single step. The setters keep min <= value <= max.
 * m_uButtonState and m_nDragOffset carry a drag from button-down to button-up. The thumb is
 * painted in the text pass so it lies above the fill.
 */
#include "ui/ui_slider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/ui_manager.h"

namespace vantor::ui {

// --- CProgressUI --------------------------------------------------------------------------------

CProgressUI::CProgressUI() { m_uTextStyle = DT_SINGLELINE | DT_CENTER | DT_VCENTER; }

const char* CProgressUI::GetClass() const { return "ProgressUI"; }

void* CProgressUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "Progress")) return this;
  return CLabelUI::GetInterface(name);
}

void CProgressUI::SetHorizontal(bool horizontal) {
  m_bHorizontal = horizontal;
  Invalidate();
}

void CProgressUI::SetMinValue(int min) {
  m_nMin = min;
  // Raising min past max drags max along: min 0, max 100, value 50 and SetMinValue(120) give max
  // 120 and value 120.
  if (m_nMax < m_nMin) m_nMax = m_nMin;
  m_nValue = std::clamp(m_nValue, m_nMin, m_nMax);
  Invalidate();
}

void CProgressUI::SetMaxValue(int max) {
  m_nMax = max;
  if (m_nMin > m_nMax) m_nMin = m_nMax;
  m_nValue = std::clamp(m_nValue, m_nMin, m_nMax);
  Invalidate();
}

void CProgressUI::SetValue(int value) {
  value = std::clamp(value, m_nMin, m_nMax);
  // Only clamps and repaints. Notifications are left to callers such as StepBy and DoEvent.
  if (value == m_nValue) return;
  m_nValue = value;
  Invalidate();
}

void CProgressUI::SetStretchForeImage(bool stretch) {
  m_bStretchForeImage = stretch;
  Invalidate();
}

void CProgressUI::SetAttribute(const char* pname, const char* pvalue) {
  const std::string_view name = pname ? pname : "";
  const char* value = pvalue ? pvalue : "";
  if (EqualsNoCase(name, "hor")) SetHorizontal(ParseBool(value));
  else if (EqualsNoCase(name, "min")) SetMinValue(ParseInt(value));
  else if (EqualsNoCase(name, "max")) SetMaxValue(ParseInt(value));
  else if (EqualsNoCase(name, "value")) SetValue(ParseInt(value));
  else if (EqualsNoCase(name, "isstretchfore")) SetStretchForeImage(ParseBool(value));
  else CLabelUI::SetAttribute(pname, pvalue);
}

RECT CProgressUI::GetValueRect() const {
  RECT rc = m_rcItem;
  const int range = m_nMax - m_nMin;
  // With no range the fill is all or nothing: the full rectangle only when value exceeds min,
  // otherwise a zero-width rectangle at the left edge.
  if (range <= 0) return m_nValue > m_nMin ? rc : RECT{rc.left, rc.top, rc.left, rc.bottom};
  if (m_bHorizontal) {
    // The 64-bit product avoids overflow. Example: width 200, min 0, max 100 and value 25 give
    // right = left + 50. The vertical form fills from the bottom up.
    rc.right = rc.left + static_cast<int>(static_cast<int64_t>(m_rcItem.Width()) * (m_nValue - m_nMin) / range);
  } else {
    rc.top = rc.bottom - static_cast<int>(static_cast<int64_t>(m_rcItem.Height()) * (m_nValue - m_nMin) / range);
  }
  return rc;
}

void CProgressUI::PaintForeColor(cairo_t* cr) {
  if (!m_dwForeColor) return;
  const RECT part = GetValueRect();
  if (part.IsEmpty()) return;
  // Clip to the part so that rounded ends keep the control's shape.
  cairo_save(cr);
  cairo_rectangle(cr, part.left, part.top, part.Width(), part.Height());
  cairo_clip(cr);
  CRenderEngine::DrawColor(cr, m_rcItem, m_dwForeColor, GetBorderRound());
  cairo_restore(cr);
}

void CProgressUI::PaintForeImage(cairo_t* cr) {
  if (m_sForeImage.IsEmpty()) return;
  const RECT part = GetValueRect();
  if (part.IsEmpty()) return;
  const double scale = m_pManager ? m_pManager->GetScale() : 1.0;
  // dest is relative to the item and is multiplied by the DPI factor when drawn, so the part is
  // converted back. At scale 1.5, a part 150 px wide gives r = 100.
  const int l = static_cast<int>(std::lround((part.left - m_rcItem.left) / scale));
  const int t = static_cast<int>(std::lround((part.top - m_rcItem.top) / scale));
  const int r = static_cast<int>(std::lround((part.right - m_rcItem.left) / scale));
  const int b = static_cast<int>(std::lround((part.bottom - m_rcItem.top) / scale));
  char modify[160];
  if (m_bStretchForeImage) {
    std::snprintf(modify, sizeof modify, "dest='%d,%d,%d,%d'", l, t, r, b);
  } else {
    // Giving source the same rectangle as dest crops the picture to the filled part instead of
    // squeezing the whole picture into it.
    std::snprintf(modify, sizeof modify, "dest='%d,%d,%d,%d' source='%d,%d,%d,%d'", l, t, r, b, l, t, r, b);
  }
  DrawImage(cr, m_sForeImage, modify);
}

// --- CSliderUI ----------------------------------------------------------------------------------

CSliderUI::CSliderUI() {
  m_dwForeColor = 0xFFFF5A1F;
  m_uTextStyle = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
}

const char* CSliderUI::GetClass() const { return "SliderUI"; }

void* CSliderUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "Slider")) return this;
  return CProgressUI::GetInterface(name);
}

// The slider is a tab stop only while it is both enabled and keyboard-enabled.
unsigned CSliderUI::GetControlFlags() const { return IsEnabled() && IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0; }

void CSliderUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  // Clearing every state bit ends a drag in progress: later moves are ignored and button-up sends
  // no notification.
  if (!enabled) m_uButtonState = 0;
}

// A step of at least 1 keeps the divisions in ValueFromPoint and in the Home and End keys away
// from zero.
void CSliderUI::SetChangeStep(int step) { m_nStep = std::max(1, step); }
void CSliderUI::SetThumbSize(SIZE size) {
  m_szThumb = size;
  Invalidate();
}
void CSliderUI::SetThumbImage(const char* image) {
  m_sThumbImage = image;
  Invalidate();
}
void CSliderUI::SetThumbHotImage(const char* image) {
  m_sThumbHotImage = image;
  Invalidate();
}
void CSliderUI::SetThumbPushedImage(const char* image) {
  m_sThumbPushedImage = image;
  Invalidate();
}

RECT CSliderUI::GetThumbRect() const {
  const int tw = Scale(m_szThumb.cx), th = Scale(m_szThumb.cy);
  // The thumb travels across the width minus its own width, so it stays inside the item. Example:
  // width 220, thumb 20, range 0-100 and value 50 give span 200 and left = item.left + 100.
  // Vertically, min sits at the bottom.
  const int range = std::max(1, m_nMax - m_nMin);
  if (m_bHorizontal) {
    const int span = std::max(0, m_rcItem.Width() - tw);
    const int left = m_rcItem.left + static_cast<int>(static_cast<int64_t>(span) * (m_nValue - m_nMin) / range);
    const int top = m_rcItem.top + (m_rcItem.Height() - th) / 2;
    return RECT{left, top, left + tw, top + th};
  }
  const int span = std::max(0, m_rcItem.Height() - th);
  const int top = m_rcItem.bottom - th - static_cast<int>(static_cast<int64_t>(span) * (m_nValue - m_nMin) / range);
  const int left = m_rcItem.left + (m_rcItem.Width() - tw) / 2;
  return RECT{left, top, left + tw, top + th};
}

RECT CSliderUI::GetTrackRect() const {
  const int size = std::max(1, Scale(m_nTrackSize));
  if (m_bHorizontal) {
    // Insetting by half the thumb makes the track ends line up with the thumb centre at min and at
    // max.
    const int inset = Scale(m_szThumb.cx) / 2;
    const int top = m_rcItem.top + (m_rcItem.Height() - size) / 2;
    return RECT{m_rcItem.left + inset, top, m_rcItem.right - inset, top + size};
  }
  const int inset = Scale(m_szThumb.cy) / 2;
  const int left = m_rcItem.left + (m_rcItem.Width() - size) / 2;
  return RECT{left, m_rcItem.top + inset, left + size, m_rcItem.bottom - inset};
}

RECT CSliderUI::GetValueRect() const {
  const RECT thumb = GetThumbRect();
  RECT rc = m_rcItem;
  // The fill ends at the thumb centre, so a fore image reaches the middle of the thumb.
  if (m_bHorizontal) rc.right = (thumb.left + thumb.right) / 2;
  else rc.top = (thumb.top + thumb.bottom) / 2;
  return rc;
}

int CSliderUI::ValueFromPoint(POINT pt) const {
  const int range = m_nMax - m_nMin;
  if (range <= 0) return m_nMin;
  double fraction = 0;
  if (m_bHorizontal) {
    const int tw = Scale(m_szThumb.cx);
    const int span = std::max(1, m_rcItem.Width() - tw);
    // This is the inverse of GetThumbRect, with the grab offset removed. With item left 0, width
    // 220, thumb 20 and no offset, x = 110 gives (110 - 10) / 200 = 0.5.
    fraction = static_cast<double>(pt.x - m_nDragOffset - m_rcItem.left - tw / 2) / span;
  } else {
    const int th = Scale(m_szThumb.cy);
    const int span = std::max(1, m_rcItem.Height() - th);
    fraction = static_cast<double>(m_rcItem.bottom - th / 2 - (pt.y - m_nDragOffset)) / span;
  }
  fraction = std::clamp(fraction, 0.0, 1.0);
  // Values snap to multiples of the step counted from min.
  const double steps = std::round(fraction * range / m_nStep);
  // The clamp is needed when the range is not a multiple of the step: range 95, step 10 and
  // fraction 1 round 9.5 up to 10 steps, which gives 100, clamped to 95.
  return std::clamp(m_nMin + static_cast<int>(steps) * m_nStep, m_nMin, m_nMax);
}

void CSliderUI::StepBy(int steps) {
  const int old = m_nValue;
  SetValue(m_nValue + steps * m_nStep);
  // Clamping at an end can leave the value unchanged, and then nothing is sent.
  if (m_nValue != old) SendNotify(DUI_MSGTYPE_VALUECHANGED);
}

void CSliderUI::DoEvent(TEventUI& event) {
  // With the mouse disabled, pointer events go to the parent instead.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent) m_pParent->DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (IsEnabled() && PtInRect(m_rcItem, event.ptMouse)) {
        // The value at press time lets button-up send one VALUECHANGED for the whole gesture.
        m_nPressValue = m_nValue;
        const RECT thumb = GetThumbRect();
        if (PtInRect(thumb, event.ptMouse)) {
          // Grabbing the thumb off centre keeps it under the same spot of the pointer.
          m_nDragOffset = m_bHorizontal ? event.ptMouse.x - (thumb.left + thumb.right) / 2
                                        : event.ptMouse.y - (thumb.top + thumb.bottom) / 2;
        } else {
          // A click on the track jumps the thumb centre to the pointer.
          m_nDragOffset = 0;
          const int value = ValueFromPoint(event.ptMouse);
          if (value != m_nValue) {
            SetValue(value);
            if (m_bSendMove) SendNotify(DUI_MSGTYPE_MOVEVALUECHANGED);
          }
        }
        // MOUSEMOVE and BUTTONUP act only while CAPTURED is set, so a press outside the item never
        // starts a drag.
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_uButtonState & UISTATE_CAPTURED) {
        const int value = ValueFromPoint(event.ptMouse);
        if (value != m_nValue) {
          SetValue(value);
          if (m_bSendMove) SendNotify(DUI_MSGTYPE_MOVEVALUECHANGED);
        }
      }
      return;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        m_nDragOffset = 0;
        Invalidate();
        // A drag that ends back at its starting value sends no VALUECHANGED.
        if (m_nValue != m_nPressValue) SendNotify(DUI_MSGTYPE_VALUECHANGED);
      }
      return;
    case UIEVENT_SCROLLWHEEL:
      if (IsEnabled() && (m_uButtonState & UISTATE_HOT)) {
        // Only the sign of lParam matters: each wheel event moves the value by exactly one step.
        StepBy(event.lParam > 0 ? 1 : -1);
        return;
      }
      break;
    case UIEVENT_KEYDOWN:
      if (!IsEnabled()) return;
      if (event.chKey == VK_LEFT || event.chKey == VK_DOWN) StepBy(-1);
      else if (event.chKey == VK_RIGHT || event.chKey == VK_UP) StepBy(1);
      else if (event.chKey == VK_HOME) StepBy(-(m_nValue - m_nMin + m_nStep - 1) / m_nStep);
      else if (event.chKey == VK_END) StepBy((m_nMax - m_nValue + m_nStep - 1) / m_nStep);
      // Every key is consumed here, including keys the slider does not use.
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      // Leaving clears the hot state even when disabled, so no halo is left behind.
      m_uButtonState &= ~UISTATE_HOT;
      Invalidate();
      return;
    default:
      break;
  }
  // Every other event falls through to CProgressUI::DoEvent.
  CProgressUI::DoEvent(event);
}

void CSliderUI::SetAttribute(const char* pname, const char* pvalue) {
  const std::string_view name = pname ? pname : "";
  const char* value = pvalue ? pvalue : "";
  SIZE sz;
  uint32_t colour = 0;
  if (EqualsNoCase(name, "thumbimage")) SetThumbImage(value);
  else if (EqualsNoCase(name, "thumbhotimage")) SetThumbHotImage(value);
  else if (EqualsNoCase(name, "thumbpushedimage")) SetThumbPushedImage(value);
  else if (EqualsNoCase(name, "thumbsize")) {
    // An unparseable size, colour or number leaves the current value in place or uses the
    // fallback: 1 for step and 4 for tracksize.
    if (ParseSize(value, &sz)) SetThumbSize(sz);
  } else if (EqualsNoCase(name, "step")) {
    SetChangeStep(ParseInt(value, 1));
  } else if (EqualsNoCase(name, "sendmove")) {
    SetCanSendMove(ParseBool(value));
  } else if (EqualsNoCase(name, "trackcolor")) {
    if (ParseColor(value, &colour)) m_dwTrackColor = colour;
  } else if (EqualsNoCase(name, "tracksize")) {
    m_nTrackSize = std::max(1, ParseInt(value, 4));
  } else if (EqualsNoCase(name, "thumbcolor")) {
    if (ParseColor(value, &colour)) m_dwThumbColor = colour;
  } else if (EqualsNoCase(name, "thumbbordercolor")) {
    if (ParseColor(value, &colour)) m_dwThumbBorderColor = colour;
  } else {
    CProgressUI::SetAttribute(pname, pvalue);
  }
}

// Goes straight to CControlUI's background painting rather than through CProgressUI.
void CSliderUI::PaintBkColor(cairo_t* cr) { CControlUI::PaintBkColor(cr); }

void CSliderUI::PaintForeColor(cairo_t* cr) {
  // Drawn pictures stand in for the track: a line, its active part in the fore colour.
  if (!m_sBkImage.IsEmpty()) return;
  const RECT track = GetTrackRect();
  // A rounding equal to the smaller side gives the track fully round ends.
  const int round = std::min(track.Width(), track.Height());
  // Masking the alpha with 0x80 dims the disabled track: alpha 0xFF becomes 0x80, while alpha 0x7F
  // becomes 0 and draws nothing.
  CRenderEngine::DrawColor(cr, track, IsEnabled() ? m_dwTrackColor : (m_dwTrackColor & 0x80FFFFFF), SIZE{round, round});
  // A fore image, or a zero fore colour, leaves the active part undrawn here.
  if (!m_sForeImage.IsEmpty() || !m_dwForeColor) return;
  RECT active = track;
  const RECT thumb = GetThumbRect();
  if (m_bHorizontal) active.right = (thumb.left + thumb.right) / 2;
  else active.top = (thumb.top + thumb.bottom) / 2;
  const uint32_t colour = IsEnabled() ? m_dwForeColor : ResolveTextColor(0);
  CRenderEngine::DrawColor(cr, active, colour, SIZE{round, round});
}

// Status images are not painted; the thumb images take their place.
void CSliderUI::PaintStatusImage(cairo_t* cr) { (void)cr; }

void CSliderUI::PaintText(cairo_t* cr) {
  // The thumb goes over the fore colour and image, so it is painted in the text's turn.
  const RECT thumb = GetThumbRect();
  const CDuiString* image = &m_sThumbImage;
  // The pushed image wins over the hot image, and the hot image over the normal one. Each applies
  // only while enabled and only when it is set.
  if (IsEnabled() && (m_uButtonState & UISTATE_PUSHED) && !m_sThumbPushedImage.IsEmpty()) image = &m_sThumbPushedImage;
  else if (IsEnabled() && (m_uButtonState & UISTATE_HOT) && !m_sThumbHotImage.IsEmpty()) image = &m_sThumbHotImage;
  if (!image->IsEmpty()) {
    const double scale = m_pManager ? m_pManager->GetScale() : 1.0;
    char modify[96];
    std::snprintf(modify, sizeof modify, "dest='%d,%d,%d,%d'",
                  static_cast<int>(std::lround((thumb.left - m_rcItem.left) / scale)),
                  static_cast<int>(std::lround((thumb.top - m_rcItem.top) / scale)),
                  static_cast<int>(std::lround((thumb.right - m_rcItem.left) / scale)),
                  static_cast<int>(std::lround((thumb.bottom - m_rcItem.top) / scale)));
    // If the picture cannot be drawn, the thumb below is drawn instead.
    if (DrawImage(cr, *image, modify)) return;
  }
  const SIZE round{thumb.Width(), thumb.Height()};
  if (IsEnabled() && (m_uButtonState & (UISTATE_HOT | UISTATE_PUSHED))) {
    // A halo in the accent colour says the thumb can be taken.
    RECT halo = thumb;
    const int grow = Scale(4);
    // Deflating by negative widths grows the halo by Scale(4) on every side. It keeps the fore
    // colour's RGB with alpha 0x40.
    halo.Deflate(RECT{-grow, -grow, -grow, -grow});
    CRenderEngine::DrawColor(cr, halo, (m_dwForeColor & 0x00FFFFFF) | 0x40000000, SIZE{halo.Width(), halo.Height()});
  }
  CRenderEngine::DrawColor(cr, thumb, IsEnabled() ? m_dwThumbColor : ResolveTextColor(0), round);
  // An explicit border colour wins. Otherwise the fore colour is used while enabled, and a
  // disabled thumb gets no border.
  const uint32_t border = m_dwThumbBorderColor ? m_dwThumbBorderColor : (IsEnabled() ? m_dwForeColor : 0);
  if (border) {
    const int w = std::max(1, Scale(2));
    CRenderEngine::DrawBorder(cr, thumb, RECT{w, w, w, w}, border, round);
  }
}

}  // namespace vantor::ui
