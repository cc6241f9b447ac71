/*
 * Implements a colour chooser that keeps the selection as hue, saturation and value and converts
 * it to 0xFFRRGGBB only when asked. SetPos keeps a cached RGB24 surface of the hue and saturation
 * area at full brightness, rebuilt only when the area's pixel size changes. Painting darkens that
 * surface with a black veil instead of rebuilding it. A press picks whether the drag edits the
 * area or the bar, moves update the stored components through PickAt, and release notifies only
 * when the colour differs from the one at the press.
 */
#include "ui/ui_palette.h"

#include <algorithm>
#include <cmath>

#include "ui/ui_manager.h"

namespace vantor::ui {

// Sector conversion: chroma c = v*s, x is the middle component, and m lifts all three to the
// value. Example h=90, s=1, v=1: c=1, fmod(1.5, 2)=1.5, x=0.5, sector 1 gives r=0.5, g=1, b=0, so
// 0xFF80FF00 (lround(127.5)=128).
uint32_t HsvToArgb(double h, double s, double v) {
  // A negative hue becomes 0 rather than wrapping, 360 wraps to 0 and 400 to 40, so the sector
  // index below lies in 0..5, with 5 taken by default.
  h = std::fmod(std::max(0.0, h), 360.0);
  s = std::clamp(s, 0.0, 1.0);
  v = std::clamp(v, 0.0, 1.0);
  const double c = v * s;
  const double x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1));
  const double m = v - c;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h / 60.0)) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
  }
  // Each channel plus m lies within 0..v, so the rounded byte stays in 0..255.
  auto byte = [m](double channel) { return static_cast<uint32_t>(std::lround((channel + m) * 255.0)) & 0xFF; };
  return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Alpha is ignored; grey gives hue 0 and saturation 0. Example 0xFFFF00FF: r and b are 1, red is
// max, 60*fmod(-1, 6) = -60, corrected below to 300.
void ArgbToHsv(uint32_t argb, double* h, double* s, double* v) {
  const double r = ((argb >> 16) & 0xFF) / 255.0, g = ((argb >> 8) & 0xFF) / 255.0, b = (argb & 0xFF) / 255.0;
  const double max = std::max({r, g, b}), min = std::min({r, g, b});
  const double delta = max - min;
  double hue = 0;
  if (delta > 0) {
    if (max == r) hue = 60.0 * std::fmod((g - b) / delta, 6.0);
    else if (max == g) hue = 60.0 * ((b - r) / delta + 2.0);
    else hue = 60.0 * ((r - g) / delta + 4.0);
  }
  // Only the red branch can go negative, because fmod keeps the sign of (g - b).
  if (hue < 0) hue += 360.0;
  *h = hue;
  *s = max > 0 ? delta / max : 0;
  *v = max;
}

CColorPaletteUI::CColorPaletteUI() = default;

CColorPaletteUI::~CColorPaletteUI() {
  if (m_area) cairo_surface_destroy(m_area);
}

const char* CColorPaletteUI::GetClass() const { return "ColorPaletteUI"; }

void* CColorPaletteUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "ColorPalette")) return this;
  return CControlUI::GetInterface(name);
}

// Always recomputed from the components, so the result is always opaque.
uint32_t CColorPaletteUI::GetSelectColor() const { return HsvToArgb(m_hue, m_saturation, m_value); }

void CColorPaletteUI::SetSelectColor(uint32_t argb) {
  // Alpha is forced opaque before comparing, so an equal colour neither moves the hue nor
  // repaints.
  if ((argb | 0xFF000000u) == GetSelectColor()) return;
  double h = 0, s = 0, v = 0;
  ArgbToHsv(argb, &h, &s, &v);
  // Grey and black carry no hue: keep the one the user had.
  if (s > 0 && v > 0) m_hue = h;
  // At black, saturation comes out as 0, so the previous saturation is kept as well.
  if (v > 0) m_saturation = s;
  m_value = v;
  Invalidate();
}

RECT CColorPaletteUI::GetAreaRect() const {
  RECT rc = m_rcItem;
  rc.bottom -= Scale(m_nBarHeight) + Scale(m_nGap);
  return rc;
}

RECT CColorPaletteUI::GetBarRect() const {
  return RECT{m_rcItem.left, m_rcItem.bottom - Scale(m_nBarHeight), m_rcItem.right, m_rcItem.bottom};
}

void CColorPaletteUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  const RECT area = GetAreaRect();
  if (area.IsEmpty()) return;
  if (!m_area || cairo_image_surface_get_width(m_area) != area.Width() ||
      cairo_image_surface_get_height(m_area) != area.Height()) {
    // Rebuilt only on a size change; an empty area keeps the previous surface.
    BuildArea(area.Width(), area.Height());
  }
}

// Columns map to hue 0 up to just under 360 and rows to saturation 1 at the top down to 0 at the
// bottom; with height 101, row 50 gets s=0.5. Rows are addressed through the stride, and the data
// is written between flush and mark_dirty.
void CColorPaletteUI::BuildArea(int width, int height) {
  if (m_area) cairo_surface_destroy(m_area);
  m_area = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_flush(m_area);
  unsigned char* data = cairo_image_surface_get_data(m_area);
  const int stride = cairo_image_surface_get_stride(m_area);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    const double s = 1.0 - static_cast<double>(y) / std::max(1, height - 1);
    for (int x = 0; x < width; ++x) row[x] = HsvToArgb(360.0 * x / std::max(1, width), s, 1.0);
  }
  cairo_surface_mark_dirty(m_area);
}

// The inverse of the paint mapping, clamped so a drag past the edge holds the extreme. Example:
// with an area 200 wide, 50 pixels in gives hue 90; with a bar 101 wide, 50 pixels in gives value
// 0.5.
void CColorPaletteUI::PickAt(POINT pt) {
  if (m_drag == Drag::Area) {
    const RECT area = GetAreaRect();
    m_hue = std::clamp(360.0 * (pt.x - area.left) / std::max(1, area.Width()), 0.0, 359.999);
    m_saturation = std::clamp(1.0 - static_cast<double>(pt.y - area.top) / std::max(1, area.Height() - 1), 0.0, 1.0);
  } else if (m_drag == Drag::Bar) {
    const RECT bar = GetBarRect();
    m_value = std::clamp(static_cast<double>(pt.x - bar.left) / std::max(1, bar.Width() - 1), 0.0, 1.0);
  }
  Invalidate();
}

void CColorPaletteUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (!IsEnabled()) return;
      // The colour at the press is compared at release. A press outside both parts leaves m_drag
      // at None, so PickAt only repaints.
      m_dwPressColor = GetSelectColor();
      if (PtInRect(GetAreaRect(), event.ptMouse)) m_drag = Drag::Area;
      else if (PtInRect(GetBarRect(), event.ptMouse)) m_drag = Drag::Bar;
      PickAt(event.ptMouse);
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_drag != Drag::None) PickAt(event.ptMouse);
      return;
    case UIEVENT_BUTTONUP:
      if (m_drag != Drag::None) {
        m_drag = Drag::None;
        // One notification per drag, carrying the new colour; dragging back to the starting colour
        // sends none.
        if (GetSelectColor() != m_dwPressColor) SendNotify(DUI_MSGTYPE_COLORCHANGED, GetSelectColor());
      }
      return;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

void CColorPaletteUI::SetAttribute(const char* name, const char* value) {
  uint32_t colour = 0;
  // A null name or value counts as empty; unparsable numbers fall back to 12 and 10, and the bar
  // is at least 4 high.
  if (EqualsNoCase(name ? name : "", "barheight")) {
    m_nBarHeight = std::max(4, ParseInt(value ? value : "", 12));
  } else if (EqualsNoCase(name ? name : "", "bargap")) {
    m_nGap = std::max(0, ParseInt(value ? value : "", 10));
  } else if (EqualsNoCase(name ? name : "", "selectcolor")) {
    if (ParseColor(value ? value : "", &colour)) SetSelectColor(colour);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

// The area is clipped to a rounded rectangle and veiled with black at alpha 1 - value, and dimmed
// when disabled. The bar runs from black to the chosen hue and saturation at full value.
void CColorPaletteUI::PaintStatusImage(cairo_t* cr) {
  const RECT area = GetAreaRect();
  const RECT bar = GetBarRect();
  const double round = Scale(6);
  if (m_area && !area.IsEmpty()) {
    cairo_save(cr);
    CRenderEngine::RoundRectPath(cr, area, round, round);
    cairo_clip(cr);
    cairo_set_source_surface(cr, m_area, area.left, area.top);
    cairo_paint(cr);
    // The area shows its colours at the chosen brightness.
    cairo_set_source_rgba(cr, 0, 0, 0, 1.0 - m_value);
    cairo_paint(cr);
    if (!IsEnabled()) {
      cairo_set_source_rgba(cr, 0.07, 0.08, 0.1, 0.6);
      cairo_paint(cr);
    }
    cairo_restore(cr);
    const double x = area.left + m_hue / 360.0 * area.Width();
    const double y = area.top + (1.0 - m_saturation) * (area.Height() - 1);
    cairo_save(cr);
    cairo_set_line_width(cr, Scale(2));
    cairo_arc(cr, x, y, Scale(6), 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  if (!bar.IsEmpty()) {
    cairo_save(cr);
    CRenderEngine::RoundRectPath(cr, bar, bar.Height() / 2.0, bar.Height() / 2.0);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(bar.left, 0, bar.right, 0);
    const uint32_t full = HsvToArgb(m_hue, m_saturation, 1.0);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgb(gradient, 1, ((full >> 16) & 0xFF) / 255.0, ((full >> 8) & 0xFF) / 255.0,
                                     (full & 0xFF) / 255.0);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
    cairo_restore(cr);
    const double x = bar.left + m_value * (bar.Width() - 1);
    const double r = bar.Height() / 2.0 + Scale(2);
    const double cy = (bar.top + bar.bottom) / 2.0;
    cairo_save(cr);
    // Clamped so the knob stays inside the bar's rounded ends; at value 0 it sits at left + r.
    cairo_arc(cr, std::clamp(x, bar.left + r, bar.right - r), cy, r, 0, 2 * M_PI);
    CRenderEngine::SetSourceColor(cr, GetSelectColor());
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, Scale(2));
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

}  // namespace vantor::ui
