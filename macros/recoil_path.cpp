#include "macros/recoil_path.h"

#include <algorithm>
#include <cmath>

#include "ui/ui_render.h"
#include "ui/ui_string.h"

namespace vantor {
namespace {

// The skin's palette.
constexpr uint32_t kGuideColour = 0xFF323744;
constexpr uint32_t kPathColour = 0xFFFF5A1F;
constexpr uint32_t kPathDotColour = 0xFFFF7A47;
// The bullets after the chosen one, still to come in the spray.
constexpr uint32_t kLaterColour = 0xFF5A6070;
constexpr uint32_t kStartColour = 0xFFE8EAF0;
constexpr uint32_t kMarkRingColour = 0xFFE8EAF0;

void Circle(cairo_t* cr, const CRecoilPathUI::Spot& at, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, at.x, at.y, radius, 0, 2 * M_PI);
}

}  // namespace

void* CRecoilPathUI::GetInterface(const char* name) {
  if (ui::EqualsNoCase(name, kClassName)) return this;
  return ui::CControlUI::GetInterface(name);
}

void CRecoilPathUI::SetPath(std::vector<RecoilPoint> path) {
  if (path == path_) return;
  path_ = std::move(path);
  Invalidate();
}

void CRecoilPathUI::SetSelected(int bullet) {
  if (bullet == selected_) return;
  selected_ = bullet;
  Invalidate();
}

std::vector<CRecoilPathUI::Spot> CRecoilPathUI::Spots() const {
  std::vector<Spot> spots;
  const ui::RECT& rc = GetPos();
  const double inset = Scale(kInset);
  const double top = Scale(kTopInset);
  const double width = std::max(1.0, rc.Width() - 2 * inset);
  const double height = std::max(1.0, rc.Height() - inset - top);
  // The box the start and every bullet fall in, at least kMinSpan counts each way.
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const RecoilPoint& p : path_) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const double spanX = std::max(maxX - minX, kMinSpan);
  const double spanY = std::max(maxY - minY, kMinSpan);
  const double scale = std::min(width / spanX, height / spanY);
  // Centred both ways in the drawing area.
  const double midX = (minX + maxX) / 2.0;
  const double midY = (minY + maxY) / 2.0;
  const double centreX = rc.left + inset + width / 2;
  const double centreY = rc.top + top + height / 2;
  auto place = [&](double x, double y) { return Spot{centreX + (x - midX) * scale, centreY + (y - midY) * scale}; };
  spots.reserve(path_.size() + 1);
  spots.push_back(place(0, 0));
  for (const RecoilPoint& p : path_) spots.push_back(place(p.x, p.y));
  return spots;
}

void CRecoilPathUI::PaintForeColor(cairo_t* cr) {
  const ui::RECT& rc = GetPos();
  if (rc.IsEmpty()) return;
  const double unit = Scale(100) / 100.0;
  const std::vector<Spot> spots = Spots();
  const Spot& start = spots.front();
  cairo_save(cr);
  cairo_rectangle(cr, rc.left, rc.top, rc.Width(), rc.Height());
  cairo_clip(cr);

  // Guides through the start, where the crosshair was when the spray began, across the drawing
  // area.
  const double inset = Scale(kInset) / 2.0;
  cairo_set_line_width(cr, unit);
  ui::CRenderEngine::SetSourceColor(cr, kGuideColour);
  const double gx = std::floor(start.x) + 0.5;
  const double gy = std::floor(start.y) + 0.5;
  cairo_move_to(cr, gx, rc.top + Scale(kTopInset) - inset);
  cairo_line_to(cr, gx, rc.bottom - inset);
  cairo_move_to(cr, rc.left + inset, gy);
  cairo_line_to(cr, rc.right - inset, gy);
  cairo_stroke(cr);

  // The path the corrections pull: up to the chosen bullet in the accent colour, the bullets
  // still to come after it muted, each bullet a dot on it.
  const size_t marked = selected_ >= 0 ? std::min(static_cast<size_t>(selected_) + 1, spots.size() - 1) : spots.size() - 1;
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 2 * unit);
  auto stroke = [&](size_t from, size_t to, uint32_t colour) {
    if (to <= from) return;
    ui::CRenderEngine::SetSourceColor(cr, colour);
    cairo_move_to(cr, spots[from].x, spots[from].y);
    for (size_t i = from + 1; i <= to; ++i) cairo_line_to(cr, spots[i].x, spots[i].y);
    cairo_stroke(cr);
  };
  auto dots = [&](size_t from, size_t to, uint32_t colour) {
    ui::CRenderEngine::SetSourceColor(cr, colour);
    for (size_t i = from; i <= to && i < spots.size(); ++i) Circle(cr, spots[i], 2 * unit);
    cairo_fill(cr);
  };
  stroke(marked, spots.size() - 1, kLaterColour);
  dots(marked + 1, spots.size() - 1, kLaterColour);
  stroke(0, marked, kPathColour);
  dots(1, marked, kPathDotColour);

  // The start as a ring.
  ui::CRenderEngine::SetSourceColor(cr, kStartColour);
  cairo_set_line_width(cr, 1.5 * unit);
  Circle(cr, start, 4 * unit);
  cairo_stroke(cr);

  // The chosen bullet.
  if (selected_ >= 0 && static_cast<size_t>(selected_) + 1 < spots.size()) {
    const Spot& mark = spots[static_cast<size_t>(selected_) + 1];
    ui::CRenderEngine::SetSourceColor(cr, kPathColour);
    Circle(cr, mark, 5 * unit);
    cairo_fill(cr);
    ui::CRenderEngine::SetSourceColor(cr, kMarkRingColour);
    cairo_set_line_width(cr, 1.5 * unit);
    Circle(cr, mark, 7.5 * unit);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace vantor
