/*
 * Implements three picture buttons. The hand image button runs press, release and capture itself,
 * so a release inside it activates it, and it repaints after every event. The select button keeps
 * a source rectangle into a picture and rewrites its draw description as the user drags, so only
 * the part of the picture under the button is painted. The macro button only stores one extra
 * attribute.
 */
#include "controls/image_buttons.h"

#include "ui/ui_manager.h"

namespace vantor {

using namespace vantor::ui;

// --- CHandImgButtonUI ---------------------------------------------------------------------------

const char* CHandImgButtonUI::GetClass() const { return "HandImgButton"; }

void* CHandImgButtonUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "HandImgButton")) return this;
  return CButtonUI::GetInterface(name);
}

// Press, release and move never reach the base. The button keeps its own pushed and captured bits,
// and Activate runs only on a release inside the button after a press captured here.
void CHandImgButtonUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (PtInRect(m_rcItem, event.ptMouse) && IsEnabled()) m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
      break;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        if (PtInRect(m_rcItem, event.ptMouse)) Activate();
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
      }
      break;
    case UIEVENT_MOUSEMOVE:
      if (m_uButtonState & UISTATE_CAPTURED) {
        // While captured, leaving the button drops the pushed look and coming back restores it.
        if (PtInRect(m_rcItem, event.ptMouse)) m_uButtonState |= UISTATE_PUSHED;
        else m_uButtonState &= ~UISTATE_PUSHED;
      }
      break;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      if (IsEnabled()) {
        const bool enter = event.Type == UIEVENT_MOUSEENTER;
        if (enter) m_uButtonState |= UISTATE_HOT;
        else m_uButtonState &= ~UISTATE_HOT;
        SendNotify(enter ? "msenter" : "msleave");
      }
      CButtonUI::DoEvent(event);
      break;
    default:
      CButtonUI::DoEvent(event);
      break;
  }
  // Every event, whatever its type, ends in a repaint.
  Invalidate();
}

void CHandImgButtonUI::SetAttribute(const char* name, const char* value) {
  if (EqualsNoCase(name ? name : "", "handimage")) {
    m_sHandImage = value;
    Invalidate();
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void CHandImgButtonUI::PaintStatusImage(cairo_t* cr) {
  CButtonUI::PaintStatusImage(cr);
  if (!m_sHandImage.IsEmpty()) DrawImage(cr, m_sHandImage);
}

// --- CHandImgSelectButtonUI ---------------------------------------------------------------------

const char* CHandImgSelectButtonUI::GetClass() const { return "HandImgSelectButton"; }

void* CHandImgSelectButtonUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "HandImgSelectButton")) return this;
  return CButtonUI::GetInterface(name);
}

void CHandImgSelectButtonUI::SetHandImage(const char* file) {
  m_sFile = file;
  // If the manager does not know the image, the draw description and the source rectangle stay as
  // they were, but the file name is kept.
  const TImageInfo* image = CPaintManagerUI::GetImageEx(file);
  if (!image) return;
  m_nImageWidth = image->width;
  m_nImageHeight = image->height;
  // Before the first layout the control's size is the one its layout gives it.
  const int width = GetWidth() > 0 ? GetWidth() : GetFixedWidth();
  const int height = GetHeight() > 0 ? GetHeight() : GetFixedHeight();
  // A control smaller than the picture in either direction shows the picture's top-left corner at
  // the control's size. For example, a 100x60 button over a 300x200 picture gets source
  // '0,0,100,60'. Otherwise the whole file is drawn.
  if (width < m_nImageWidth || height < m_nImageHeight) {
    m_sDraw.Format("file='%s' source='%d,%d,%d,%d'", m_sFile.GetData(), 0, 0, width, height);
  } else {
    m_sDraw = m_sFile;
  }
  // Whichever branch ran, the source starts at the origin with the control's size, so panning
  // always begins from the top-left.
  m_rcSource = RECT{0, 0, width, height};
  Invalidate();
}

void CHandImgSelectButtonUI::UpdateDescription() {
  // Left, top, right and bottom are written in that order, which matches what SetHandImage writes
  // when left and top are 0.
  m_sDraw.Format("file='%s' source='%d,%d,%d,%d'", m_sFile.GetData(), m_rcSource.left, m_rcSource.top,
                 m_rcSource.right, m_rcSource.bottom);
}

void CHandImgSelectButtonUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (PtInRect(m_rcItem, event.ptMouse) && IsEnabled()) {
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        m_ptLast = event.ptMouse;
        Invalidate();
      }
      m_bDragging = true;
      return;
    case UIEVENT_MOUSEMOVE: {
      // Without a press, a move changes nothing and does not reach the base.
      if (!m_bDragging) return;
      // Per axis: towards smaller coordinates the view moves on over the picture while it has
      // picture left; towards larger ones it moves back, stopping at the picture's edge.
      auto pan = [](int& low, int& high, int last, int now, int size) {
        // Example: the source spans 0..100 over a 300-wide picture and the pointer moves from 150
        // to 130. Then d is 20 and the source becomes 20..120.
        if (now < last) {
          const int d = last - now;
          if (high < size) {
            low += d;
            high += d;
          }
        } else {
          const int d = now - last;
          // Moving back by more than the view has left clamps at the edge and keeps the width:
          // left 15, right 115 and d 20 give left 0, right 100.
          if (low > 0) {
            if (low > d) {
              low -= d;
              high -= d;
            } else {
              high -= low;
              low = 0;
            }
          }
        }
      };
      pan(m_rcSource.left, m_rcSource.right, m_ptLast.x, event.ptMouse.x, m_nImageWidth);
      pan(m_rcSource.top, m_rcSource.bottom, m_ptLast.y, event.ptMouse.y, m_nImageHeight);
      // Stored so the next move pans only by its own distance.
      m_ptLast = event.ptMouse;
      UpdateDescription();
      if (m_uButtonState & UISTATE_CAPTURED) {
        if (PtInRect(m_rcItem, event.ptMouse)) m_uButtonState |= UISTATE_PUSHED;
        else m_uButtonState &= ~UISTATE_PUSHED;
      }
      Invalidate();
      return;
    }
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        // The release clears the capture without calling Activate, which is why this button never
        // reports a click.
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
      }
      m_bDragging = false;
      return;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      if (IsEnabled()) {
        const bool enter = event.Type == UIEVENT_MOUSEENTER;
        if (enter) m_uButtonState |= UISTATE_HOT;
        else m_uButtonState &= ~UISTATE_HOT;
        SendNotify(enter ? "msenter" : "msleave");
      }
      CButtonUI::DoEvent(event);
      Invalidate();
      return;
    default:
      CButtonUI::DoEvent(event);
      return;
  }
}

void CHandImgSelectButtonUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n = name ? name : "";
  if (EqualsNoCase(n, "handimage")) {
    SetHandImage(value ? value : "");
  } else if (EqualsNoCase(n, "cursor")) {
    Cursor cursor;
    // The attribute reaches the base only when ParseCursorName accepts the value; any other cursor
    // name is dropped.
    if (ParseCursorName(value ? value : "", &cursor)) CButtonUI::SetAttribute(name, value);
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void CHandImgSelectButtonUI::PaintStatusImage(cairo_t* cr) {
  CButtonUI::PaintStatusImage(cr);
  if (!m_sDraw.IsEmpty()) DrawImage(cr, m_sDraw);
}

// --- CRedioMacroButtonUI ------------------------------------------------------------------------

const char* CRedioMacroButtonUI::GetClass() const { return "RedioMacroButton"; }

void* CRedioMacroButtonUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "RedioMacroButton")) return this;
  return CButtonUI::GetInterface(name);
}

void CRedioMacroButtonUI::SetAttribute(const char* name, const char* value) {
  // Stored without a repaint, because nothing draws it.
  if (EqualsNoCase(name ? name : "", "redioimage")) m_sRedioImage = value;
  else CButtonUI::SetAttribute(name, value);
}

}  // namespace vantor
