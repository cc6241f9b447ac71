/*
 * Draws the round progress control with cairo and handles the list row that fills itself from a
 * layout file. The ring is three filled ellipses stacked in the control's rectangle: a full disc
 * in the back colour, a sector in the fore colour whose sweep follows the value, and a white inner
 * disc that covers the sector's middle. The row builds its children in DoInit and keeps pointers
 * to three named ones. It handles its own press, key and hover events before passing the rest to
 * the list element base.
 */
#include "controls/circle_progress.h"

#include <cmath>

#include "base/debug_trace.h"
#include "ui/ui_builder.h"
#include "ui/ui_manager.h"

namespace vantor {

using namespace vantor::ui;

namespace {

// A filled ellipse sector in rc from start (degrees, clockwise from the positive x axis).
void FillPie(cairo_t* cr, const RECT& rc, double startDeg, double sweepDeg, uint32_t argb) {
  // Nothing is drawn for an empty rectangle, a zero or negative sweep, or a colour whose top
  // (alpha) byte is 0.
  if (rc.IsEmpty() || sweepDeg <= 0 || (argb >> 24) == 0) return;
  cairo_save(cr);
  // Centring and then scaling by the half sizes turns the unit circle into the ellipse that fills
  // rc, so a control that is not square gives an oval ring.
  cairo_translate(cr, (rc.left + rc.right) / 2.0, (rc.top + rc.bottom) / 2.0);
  cairo_scale(cr, rc.Width() / 2.0, rc.Height() / 2.0);
  // Starting the path at the centre makes a wedge. A full turn skips this so that no radius line
  // crosses the disc.
  if (sweepDeg < 360) cairo_move_to(cr, 0, 0);
  // Sweeps above 360 are clamped to one turn. In cairo's y-down space angles grow clockwise, so a
  // start of 90 points straight down.
  cairo_arc(cr, 0, 0, 1, startDeg * M_PI / 180.0, (startDeg + std::min(sweepDeg, 360.0)) * M_PI / 180.0);
  cairo_close_path(cr);
  // The path is already fixed in device space, so restoring drops the scale without changing the
  // shape that is about to be filled.
  cairo_restore(cr);
  CRenderEngine::SetSourceColor(cr, argb);
  cairo_fill(cr);
}

}  // namespace

const char* CCircleProgressUI::GetClass() const { return "CircleProgress"; }

void* CCircleProgressUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "CircleProgress")) return this;
  return CProgressUI::GetInterface(name);
}

int CCircleProgressUI::GetSweepDegrees() const {
  const int range = m_nMax - m_nMin;
  if (range <= 0) return 0;
  // The multiply is done in 64 bits so large values cannot overflow before the division. With min
  // 0, max 200 and value 50 the sweep is 360*50/200 = 90.
  return static_cast<int>(360LL * m_nValue / range);
}

void CCircleProgressUI::PaintBkColor(cairo_t* cr) {
  // Solid fills without smoothing: the ring is drawn as hard-edged sectors.
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  FillPie(cr, m_rcItem, 0, 360, m_dwBackColor);
  cairo_restore(cr);
}

void CCircleProgressUI::PaintForeColor(cairo_t* cr) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  FillPie(cr, m_rcItem, 90, GetSweepDegrees(), m_dwForeColor);
  RECT centre = m_rcItem;
  const int inset = Scale(10);
  centre.Deflate(RECT{inset, inset, inset, inset});
  // The white disc has to come after the sector, because covering the sector's middle is what
  // leaves a band Scale(10) wide all round.
  FillPie(cr, centre, 0, 360, 0xFFFFFFFF);
  cairo_restore(cr);
}

const char* CComboEditContainerElementUI::GetClass() const { return "ComboEditContainerElement"; }

void* CComboEditContainerElementUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "ComboEditContainerElement")) return this;
  return CListContainerElementUI::GetInterface(name);
}

void CComboEditContainerElementUI::DoInit() {
  CDialogBuilder builder;
  // If the build fails, the builder's error is traced and the row keeps whatever children it had.
  CControlUI* tree = builder.Create("XML\\CustomControlXML\\ComboEditElementItem.xml", nullptr, nullptr, m_pManager);
  if (!tree) {
    DebugTrace("controls: list row without its content: " + builder.GetLastError());
    return;
  }
  // Existing children are dropped so that the built tree is the row's only child.
  RemoveAll();
  Add(tree);
  // These lookups run after Add so the search covers the new tree. A name the layout lacks leaves
  // its pointer null.
  m_pText1 = FindSubControl("text1");
  m_pText2 = FindSubControl("text2");
  m_pDelayEdit = FindSubControl("delay_edit");
}

void CComboEditContainerElementUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n = name ? name : "";
  // These three state images stop here and never reach the container. A null name compares as
  // empty.
  if (EqualsNoCase(n, "normalimage") || EqualsNoCase(n, "hotimage") || EqualsNoCase(n, "selectedimage")) return;
  CContainerUI::SetAttribute(name, value);
}

void CComboEditContainerElementUI::DoEvent(TEventUI& event) {
  // While the row takes no mouse input, mouse events (types strictly between the two markers) go
  // to the owning list, or to the container base when there is no owner.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pOwner) m_pOwner->DoEvent(event);
    else CContainerUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) {
        Activate();
        Invalidate();
      }
      return;
    case UIEVENT_KEYDOWN:
      if (event.chKey == VK_RETURN) {
        if (IsEnabled()) {
          Activate();
          Invalidate();
          SendNotify(DUI_MSGTYPE_RETURN);
        }
        return;
      }
      break;
    case UIEVENT_BUTTONDOWN:
      if (IsEnabled()) {
        // A Ctrl+press toggles the row in a multi-selection. A plain press asks the owner to
        // select only this index, or selects the row itself when there is no owner.
        if (event.wKeyState & MK_CONTROL) SelectMulti(!IsSelected());
        else if (m_pOwner) m_pOwner->SelectItem(m_iIndex, false, true);
        else Select(true);
      }
      return;
    case UIEVENT_BUTTONUP:
      if (IsEnabled()) SendNotify(DUI_MSGTYPE_ITEMCLICK);
      return;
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
    case UIEVENT_TIMER:
      SendNotify(DUI_MSGTYPE_TIMER, event.wParam, event.lParam);
      return;
    case UIEVENT_CONTEXTMENU:
      if (IsContextMenuUsed()) {
        SendNotify(DUI_MSGTYPE_MENU, event.wParam, event.lParam);
      } else if (m_pOwner) {
        m_pOwner->DoEvent(event);
      } else {
        CContainerUI::DoEvent(event);
      }
      return;
    default:
      break;
  }
  CListContainerElementUI::DoEvent(event);
}

}  // namespace vantor
