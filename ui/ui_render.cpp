/*
 * Parses attribute text into colours, numbers, rectangles and image descriptions, and draws with
 * cairo and pango: rounded fills and borders, images stretched, tiled or cut into nine parts with
 * optional fade and tint, and text. Images keep scaled copies of their parts as cairo user data,
 * so repeated draws at one size reuse them. A tinted whole image can be composited with pixman
 * straight into an image surface. Text goes through one shared pango context made on first use;
 * ResetFontMap drops it so the next use builds a new one over a fresh font map.
 */
#include "ui/ui_render.h"

#include <pixman.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace vantor::ui {

namespace {

// Only space, tab, newline and carriage return are removed.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// Takes one to eight hex digits and nothing else; from_chars accepts neither a sign nor a 0x
// prefix, and eight digits always fit in 32 bits.
bool ParseHex(std::string_view s, uint32_t* out) {
  if (s.empty() || s.size() > 8) return false;
  uint32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  *out = v;
  return true;
}

double Channel(uint32_t argb, int shift) { return ((argb >> shift) & 0xFF) / 255.0; }

}  // namespace

// "#RRGGBB" gets an opaque alpha, while "#AARRGGBB", "0x" followed by up to eight hex digits, and
// decimal text are all taken as is. So "0xFF0000" has alpha 0, which DrawColor and DrawText skip.
// Any other length after '#' fails, and *argb is left unchanged on failure.
bool ParseColor(std::string_view text, uint32_t* argb) {
  text = Trim(text);
  uint32_t v = 0;
  if (!text.empty() && text.front() == '#') {
    text.remove_prefix(1);
    if (text.size() == 6 && ParseHex(text, &v)) {
      *argb = 0xFF000000u | v;
      return true;
    }
    if (text.size() == 8 && ParseHex(text, &v)) {
      *argb = v;
      return true;
    }
    return false;
  }
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    if (!ParseHex(text.substr(2), &v)) return false;
    *argb = v;
    return true;
  }
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
  *argb = v;
  return true;
}

// Trailing text is not checked, so "12px" gives 12; empty, non-numeric or out-of-range text gives
// the fallback.
int ParseInt(std::string_view text, int fallback) {
  text = Trim(text);
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
  if (text.empty() || ec != std::errc()) return fallback;
  (void)end;
  return v;
}

// Each part must be an integer and nothing else. One value fills all four sides only with
// allowSingle, and otherwise exactly four are needed. Parsing stops after four, so "1,2,3,4,5"
// gives {1,2,3,4}. *rc is untouched on failure.
bool ParseRect(std::string_view text, RECT* rc, bool allowSingle) {
  int v[4] = {0, 0, 0, 0};
  int n = 0;
  std::string_view rest = text;
  while (n < 4) {
    const size_t comma = rest.find(',');
    std::string_view part = Trim(rest.substr(0, comma));
    int value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value, 10);
    if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return false;
    v[n++] = value;
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  if (n == 1 && allowSingle) {
    *rc = RECT{v[0], v[0], v[0], v[0]};
    return true;
  }
  if (n != 4) return false;
  *rc = RECT{v[0], v[1], v[2], v[3]};
  return true;
}

// Splits at the first comma, and text after each number is not checked, so "3,4,5" gives {3, 4}.
bool ParseSize(std::string_view text, SIZE* size) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  std::string_view a = Trim(text.substr(0, comma)), b = Trim(text.substr(comma + 1));
  int x = 0, y = 0;
  auto r1 = std::from_chars(a.data(), a.data() + a.size(), x, 10);
  auto r2 = std::from_chars(b.data(), b.data() + b.size(), y, 10);
  if (a.empty() || b.empty() || r1.ec != std::errc() || r2.ec != std::errc()) return false;
  *size = SIZE{x, y};
  return true;
}

// "true" and "yes" in any case, or "1"; anything else is false.
bool ParseBool(std::string_view text) {
  text = Trim(text);
  return EqualsNoCase(text, "true") || text == "1" || EqualsNoCase(text, "yes");
}

// Text with no '=' is a bare file name. Otherwise pairs are separated by spaces or commas, and a
// quoted value runs to its matching quote, or to the end if unclosed. An unquoted value runs to
// the next space, so "file='a b.png' dest=0,0,10,10 fade=128" yields all three. A key with no
// value ends parsing, and unknown keys are skipped.
TDrawInfo ParseImageDescription(std::string_view description) {
  TDrawInfo info;
  description = Trim(description);
  if (description.find('=') == std::string_view::npos) {
    info.file = std::string(description);
    return info;
  }
  size_t i = 0;
  while (i < description.size()) {
    while (i < description.size() && (description[i] == ' ' || description[i] == ',')) ++i;
    const size_t eq = description.find('=', i);
    if (eq == std::string_view::npos) break;
    const std::string key = ToLowerAscii(Trim(description.substr(i, eq - i)));
    size_t v = eq + 1;
    while (v < description.size() && description[v] == ' ') ++v;
    if (v >= description.size()) break;
    std::string_view value;
    const char quote = description[v];
    if (quote == '\'' || quote == '"') {
      const size_t close = description.find(quote, v + 1);
      if (close == std::string_view::npos) {
        value = description.substr(v + 1);
        i = description.size();
      } else {
        value = description.substr(v + 1, close - v - 1);
        i = close + 1;
      }
    } else {
      const size_t space = description.find(' ', v);
      value = description.substr(v, space == std::string_view::npos ? std::string_view::npos : space - v);
      i = space == std::string_view::npos ? description.size() : space;
    }
    // hasDest, hasSource and hasMask record whether their text parsed. A bad corner keeps the
    // default, and fade is clamped to 0..255 with 255 when unparsable.
    if (key == "file" || key == "res") info.file = std::string(value);
    else if (key == "restype") info.restype = std::string(value);
    else if (key == "dest") info.hasDest = ParseRect(value, &info.dest);
    else if (key == "source") info.hasSource = ParseRect(value, &info.source);
    else if (key == "corner") ParseRect(value, &info.corner);
    else if (key == "mask") info.hasMask = ParseColor(value, &info.mask);
    else if (key == "fade") info.fade = std::clamp(ParseInt(value, 255), 0, 255);
    else if (key == "hole") info.hole = ParseBool(value);
    else if (key == "xtiled") info.xtiled = ParseBool(value);
    else if (key == "ytiled") info.ytiled = ParseBool(value);
  }
  return info;
}

void CRenderEngine::SetSourceColor(cairo_t* cr, uint32_t argb) {
  // Components are passed unpremultiplied; alpha comes from the top byte.
  cairo_set_source_rgba(cr, Channel(argb, 16), Channel(argb, 8), Channel(argb, 0), Channel(argb, 24));
}

// Radii are capped at half the width and height, and a zero radius gives a plain rectangle. Each
// corner is a unit quarter arc, translated and scaled into an ellipse; the path is kept in device
// space, so restoring the matrix leaves it intact. The arcs run clockwise from the top-right, and
// the lines between them form the straight edges.
void CRenderEngine::RoundRectPath(cairo_t* cr, const RECT& rc, double rx, double ry) {
  const double x = rc.left, y = rc.top, w = rc.Width(), h = rc.Height();
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  cairo_new_sub_path(cr);
  // Elliptical corners: scale a unit arc per corner.
  const double corners[4][3] = {{x + w - rx, y + ry, -M_PI / 2},
                                {x + w - rx, y + h - ry, 0},
                                {x + rx, y + h - ry, M_PI / 2},
                                {x + rx, y + ry, M_PI}};
  for (const auto& c : corners) {
    cairo_save(cr);
    cairo_translate(cr, c[0], c[1]);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, c[2], c[2] + M_PI / 2);
    cairo_restore(cr);
  }
  cairo_close_path(cr);
}

void CRenderEngine::DrawColor(cairo_t* cr, const RECT& rc, uint32_t argb, SIZE round) {
  // round holds diameters, hence the halving; a transparent colour or an empty rect draws nothing.
  if ((argb >> 24) == 0 || rc.IsEmpty()) return;
  cairo_save(cr);
  SetSourceColor(cr, argb);
  RoundRectPath(cr, rc, round.cx / 2.0, round.cy / 2.0);
  cairo_fill(cr);
  cairo_restore(cr);
}

void CRenderEngine::DrawBorder(cairo_t* cr, const RECT& rc, const RECT& w, uint32_t argb, SIZE round) {
  if ((argb >> 24) == 0 || rc.IsEmpty()) return;
  cairo_save(cr);
  SetSourceColor(cr, argb);
  // A rounded or uniform border is one stroke of width w.left. Example: rc 0..100, width 4, round
  // 20 strokes at 2..98 with radius 8, so the outer edge keeps radius 10.
  if ((round.cx > 0 && round.cy > 0) || (w.left == w.top && w.left == w.right && w.left == w.bottom)) {
    const int width = w.left;
    if (width > 0) {
      const double half = width / 2.0;
      cairo_set_line_width(cr, width);
      cairo_new_path(cr);
      // Stroke along the middle of the border so that it stays inside rc.
      const double x = rc.left + half, y = rc.top + half;
      const double ww = rc.Width() - width, hh = rc.Height() - width;
      const double rx = std::max(0.0, round.cx / 2.0 - half), ry = std::max(0.0, round.cy / 2.0 - half);
      if (rx > 0 && ry > 0) {
        cairo_save(cr);
        cairo_new_sub_path(cr);
        const double corners[4][3] = {{x + ww - rx, y + ry, -M_PI / 2},
                                      {x + ww - rx, y + hh - ry, 0},
                                      {x + rx, y + hh - ry, M_PI / 2},
                                      {x + rx, y + ry, M_PI}};
        for (const auto& c : corners) {
          cairo_save(cr);
          cairo_translate(cr, c[0], c[1]);
          cairo_scale(cr, rx, ry);
          cairo_arc(cr, 0, 0, 1, c[2], c[2] + M_PI / 2);
          cairo_restore(cr);
        }
        cairo_close_path(cr);
        cairo_restore(cr);
      } else {
        cairo_rectangle(cr, x, y, ww, hh);
      }
      cairo_stroke(cr);
    }
  } else {
    // Uneven widths fill one band per side; a single fill paints the overlapping corners once, so
    // a translucent colour is not doubled there.
    if (w.left > 0) cairo_rectangle(cr, rc.left, rc.top, w.left, rc.Height());
    if (w.top > 0) cairo_rectangle(cr, rc.left, rc.top, rc.Width(), w.top);
    if (w.right > 0) cairo_rectangle(cr, rc.right - w.right, rc.top, w.right, rc.Height());
    if (w.bottom > 0) cairo_rectangle(cr, rc.left, rc.bottom - w.bottom, rc.Width(), w.bottom);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

namespace {

// Scaled copies of an image's parts, kept with the image (its user data) so that a picture
// drawn again at the same size, as animated pictures are many times a second, is scaled once
// instead of at every paint. They go when the image goes.
struct ScaledPart {
  // Source part, output size and format together form the lookup key.
  double sx, sy, sw, sh;
  int width, height;
  cairo_format_t format;
  cairo_surface_t* surface;
};
struct ScaledParts {
  std::vector<ScaledPart> parts;  // most recently used last
  // Runs when cairo drops the user data with the image, freeing every cached surface.
  ~ScaledParts() {
    for (ScaledPart& part : parts) cairo_surface_destroy(part.surface);
  }
};
// At most this many entries per image; the least recently used, at the front, is dropped first.
constexpr size_t kScaledPartsPerImage = 16;
// Cairo identifies the user data by this object's address, not its contents.
const cairo_user_data_key_t kScaledPartsKey{};

// The one rectangle cr's clip is in device pixels, or nothing when the clip is not one
// whole-pixel rectangle (or cr draws through a transformation).
std::optional<RECT> SimpleClip(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // Any transformation is refused, since user coordinates would then not be device pixels.
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != 0 || m.y0 != 0) return std::nullopt;
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  std::optional<RECT> clip;
  if (list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles == 1) {
    const cairo_rectangle_t& r = list->rectangles[0];
    const RECT rc{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.width),
                  static_cast<int>(r.y + r.height)};
    // The integer casts are compared back with the doubles, so a clip with fractional edges is
    // refused.
    if (rc.left == r.x && rc.top == r.y && rc.right == r.x + r.width && rc.bottom == r.y + r.height) clip = rc;
  }
  cairo_rectangle_list_destroy(list);
  return clip;
}

// A plain colour (non-premultiplied components 0-1) through an A8 mask placed at (x, y), onto
// cr's target where it is an image in memory: pixman straight away, without cairo's general
// machinery, which costs more than the few pixels of a lamp. False when cr's target or clip
// does not allow it; the caller then draws through cairo.
bool MaskColourDirect(cairo_t* cr, cairo_surface_t* mask, int x, int y, double r, double g, double b, double a) {
  // The group target is used so that drawing inside cairo_push_group writes to the group's
  // surface. Only an RGB24 or ARGB32 image target with an A8 mask, no device offset, a
  // one-rectangle clip and the OVER operator qualify.
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(mask) != CAIRO_FORMAT_A8) {
    return false;
  }
  const cairo_format_t format = cairo_image_surface_get_format(target);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(target, &ox, &oy);
  const std::optional<RECT> clip = SimpleClip(cr);
  if (ox != 0 || oy != 0 || !clip || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
  const RECT masked{x, y, x + cairo_image_surface_get_width(mask), y + cairo_image_surface_get_height(mask)};
  const RECT bounds{0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
  RECT area;
  // Nothing visible counts as done, so the caller does not fall back.
  if (!IntersectRect(&area, masked, *clip) || !IntersectRect(&area, area, bounds)) return true;
  // The premultiplied 16-bit colour cairo makes of the same source.
  const auto component = [](double v) { return static_cast<uint16_t>(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5); };
  const pixman_color_t colour{component(r * a), component(g * a), component(b * a), component(a)};
  // Flushed before pixman touches the memory; only the changed area is marked dirty afterwards.
  cairo_surface_flush(target);
  pixman_image_t* source = pixman_image_create_solid_fill(&colour);
  pixman_image_t* shape = pixman_image_create_bits(
      PIXMAN_a8, cairo_image_surface_get_width(mask), cairo_image_surface_get_height(mask),
      reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(mask)), cairo_image_surface_get_stride(mask));
  pixman_image_t* destination = pixman_image_create_bits(
      format == CAIRO_FORMAT_RGB24 ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, bounds.right, bounds.bottom,
      reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(target)), cairo_image_surface_get_stride(target));
  // The mask offset (area - x, area - y) lines up mask pixels with the destination.
  pixman_image_composite32(PIXMAN_OP_OVER, source, shape, destination, 0, 0, area.left - x, area.top - y, area.left,
                           area.top, area.Width(), area.Height());
  pixman_image_unref(destination);
  pixman_image_unref(shape);
  pixman_image_unref(source);
  cairo_surface_mark_dirty_rectangle(target, area.left, area.top, area.Width(), area.Height());
  return true;
}

// Absorbs rounding left over from multiplying by scale factors.
bool IsWhole(double v) { return std::abs(v - std::round(v)) < 1e-9; }

// The part sx, sy, sw, sh of the image scaled to width x height, made once and kept. In
// CAIRO_FORMAT_A8 it keeps only the image's alpha: a mask that the compositor applies to a plain
// colour many times faster than a colour image.
cairo_surface_t* ScaledPartOf(cairo_surface_t* image, double sx, double sy, double sw, double sh, int width,
                              int height, cairo_format_t format = CAIRO_FORMAT_ARGB32) {
  auto* cache = static_cast<ScaledParts*>(cairo_surface_get_user_data(image, &kScaledPartsKey));
  if (!cache) {
    cache = new ScaledParts;
    // If cairo cannot attach the cache, nullptr makes the caller draw without one.
    if (cairo_surface_set_user_data(image, &kScaledPartsKey, cache,
                                    [](void* data) { delete static_cast<ScaledParts*>(data); }) != CAIRO_STATUS_SUCCESS) {
      delete cache;
      return nullptr;
    }
  }
  for (size_t i = 0; i < cache->parts.size(); ++i) {
    const ScaledPart& p = cache->parts[i];
    if (p.sx == sx && p.sy == sy && p.sw == sw && p.sh == sh && p.width == width && p.height == height &&
        p.format == format) {
      // A hit moves to the back, keeping the order from least to most recently used.
      std::rotate(cache->parts.begin() + static_cast<std::ptrdiff_t>(i), cache->parts.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                  cache->parts.end());
      return cache->parts.back().surface;
    }
  }
  cairo_surface_t* scaled = cairo_image_surface_create(format, width, height);
  cairo_t* cr = cairo_create(scaled);
  cairo_surface_t* part = cairo_surface_create_for_rectangle(image, sx, sy, sw, sh);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
  cairo_surface_destroy(part);
  cairo_matrix_t m;
  // Maps output pixels back into the part: 32x32 drawn to 64x64 uses a factor of 0.5. PAD repeats
  // edge pixels so borders do not fade, SOURCE replaces instead of blending, and an A8 target
  // keeps only alpha.
  cairo_matrix_init_scale(&m, sw / width, sh / height);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, sw == width && sh == height ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  cairo_pattern_destroy(pattern);
  cairo_destroy(cr);
  cairo_surface_flush(scaled);
  // Evicts the oldest entry before adding a new one.
  if (cache->parts.size() >= kScaledPartsPerImage) {
    cairo_surface_destroy(cache->parts.front().surface);
    cache->parts.erase(cache->parts.begin());
  }
  cache->parts.push_back({sx, sy, sw, sh, width, height, format, scaled});
  return scaled;
}

// Draws the part src of the image into dst, stretched or tiled.
void DrawPart(cairo_t* cr, cairo_surface_t* image, double sx, double sy, double sw, double sh,
              double dx, double dy, double dw, double dh, bool xtiled, bool ytiled) {
  // Empty parts are skipped, and the clip keeps PAD and REPEAT inside dst.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, dx, dy, dw, dh);
  cairo_clip(cr);
  cairo_pattern_t* pattern = nullptr;
  if (xtiled || ytiled) {
    // Tiling repeats the source part at its own size.
    cairo_surface_t* part = cairo_surface_create_for_rectangle(image, sx, sy, sw, sh);
    pattern = cairo_pattern_create_for_surface(part);
    cairo_surface_destroy(part);
    cairo_matrix_t m;
    // A tiled axis keeps scale 1 so the part repeats at its own size; the other axis stretches.
    // The translation puts the pattern origin at (dx, dy).
    const double kx = xtiled ? 1.0 : sw / dw, ky = ytiled ? 1.0 : sh / dh;
    cairo_matrix_init_scale(&m, kx, ky);
    cairo_matrix_translate(&m, -dx, -dy);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  } else if (cairo_surface_t* scaled = (sw != dw || sh != dh) && IsWhole(dx) && IsWhole(dy) && IsWhole(dw) && IsWhole(dh)
                                             ? ScaledPartOf(image, sx, sy, sw, sh, static_cast<int>(std::lround(dw)),
                                                            static_cast<int>(std::lround(dh)))
                                             : nullptr) {
    cairo_set_source_surface(cr, scaled, dx, dy);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    return;
  } else {
    cairo_surface_t* part = cairo_surface_create_for_rectangle(image, sx, sy, sw, sh);
    pattern = cairo_pattern_create_for_surface(part);
    cairo_surface_destroy(part);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, sw / dw, sh / dh);
    cairo_matrix_translate(&m, -dx, -dy);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  }
  // NEAREST only when no scaling happens.
  cairo_pattern_set_filter(pattern, (sw == dw && sh == dh) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
}

}  // namespace

// Returns false only when there is no usable image; true when drawn, or when nothing was visible.
// info.dest is scaled and offset from rcItem, and drawing is clipped to rcItem, rcPaint and dest.
bool CRenderEngine::DrawImage(cairo_t* cr, const TImageInfo& image, const RECT& rcItem, const RECT& rcPaint,
                              const TDrawInfo& info, double scale, const TDrawExtra& extra) {
  if (!image.surface || image.width <= 0 || image.height <= 0) return false;
  RECT dest = rcItem;
  if (info.hasDest) {
    dest = RECT{rcItem.left + static_cast<int>(std::lround(info.dest.left * scale)),
                rcItem.top + static_cast<int>(std::lround(info.dest.top * scale)),
                rcItem.left + static_cast<int>(std::lround(info.dest.right * scale)),
                rcItem.top + static_cast<int>(std::lround(info.dest.bottom * scale))};
  }
  RECT clip;
  if (!IntersectRect(&clip, rcItem, rcPaint)) return true;
  RECT visible;
  if (!IntersectRect(&visible, dest, clip)) return true;

  RECT source{0, 0, image.width, image.height};
  if (info.hasSource) source = info.source;
  if (source.IsEmpty()) return true;
  const RECT imageRect{0, 0, image.width, image.height};
  const RECT corner = info.corner;
  const bool hasCorner = corner.left > 0 || corner.top > 0 || corner.right > 0 || corner.bottom > 0;

  cairo_save(cr);
  cairo_rectangle(cr, visible.left, visible.top, visible.Width(), visible.Height());
  cairo_clip(cr);
  // A tinted picture drawn whole (lights): the image itself, scaled once, is the mask of the
  // colour, without a group to draw it into first.
  if (extra.on && !hasCorner && !info.xtiled && !info.ytiled) {
    RECT src;
    if (!IntersectRect(&src, source, imageRect)) {
      cairo_restore(cr);
      return true;
    }
    const double kx = static_cast<double>(dest.Width()) / source.Width();
    const double ky = static_cast<double>(dest.Height()) / source.Height();
    const double dx = dest.left + (src.left - source.left) * kx;
    const double dy = dest.top + (src.top - source.top) * ky;
    const double dw = src.Width() * kx, dh = src.Height() * ky;
    cairo_surface_t* mask = nullptr;
    if (IsWhole(dx) && IsWhole(dy) && IsWhole(dw) && IsWhole(dh)) {
      mask = ScaledPartOf(image.surface, src.left, src.top, src.Width(), src.Height(), static_cast<int>(std::lround(dw)),
                          static_cast<int>(std::lround(dh)), CAIRO_FORMAT_A8);
    }
    if (mask) {
      const double level = std::clamp(extra.level, 0, 255) / 255.0;
      const double red = (extra.colour & 0xFF) / 255.0 * level, green = ((extra.colour >> 8) & 0xFF) / 255.0 * level,
                   blue = ((extra.colour >> 16) & 0xFF) / 255.0 * level, alpha = info.fade / 255.0;
      if (MaskColourDirect(cr, mask, static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)), red, green,
                           blue, alpha)) {
        cairo_restore(cr);
        return true;
      }
      // Falls back to cairo when pixman refuses; the clip bounds the mask to its own rectangle.
      cairo_rectangle(cr, dx, dy, dw, dh);
      cairo_clip(cr);
      cairo_set_source_rgba(cr, red, green, blue, alpha);
      cairo_mask_surface(cr, mask, dx, dy);
      cairo_restore(cr);
      return true;
    }
  }
  // A fade or a tint needs the whole picture drawn first into a group.
  const bool grouped = extra.on || info.fade < 255;
  if (grouped) cairo_push_group(cr);

  if (!hasCorner) {
    // A source past the image's edge is clipped to the image; the destination keeps the scale
    // the whole source would have had, so the picture is not stretched.
    RECT src;
    // Example: source 0,0,20,20 on a 10x10 image into dest 40x40 gives kx=2, src 0..10 and dw=20,
    // filling only the top-left quarter.
    if (IntersectRect(&src, source, imageRect)) {
      const double kx = static_cast<double>(dest.Width()) / source.Width();
      const double ky = static_cast<double>(dest.Height()) / source.Height();
      const double dx = dest.left + (src.left - source.left) * kx;
      const double dy = dest.top + (src.top - source.top) * ky;
      DrawPart(cr, image.surface, src.left, src.top, src.Width(), src.Height(), dx, dy, src.Width() * kx,
               src.Height() * ky, info.xtiled, info.ytiled);
    }
  } else {
    RECT src;
    if (IntersectRect(&src, source, imageRect)) {
      // Source corners are in image pixels, and destination corners are scaled and rounded.
      // Example: src 0..30 with corner 10 gives 0,10,20,30; dest 0..90 at scale 1.5 gives
      // 0,15,75,90.
      const double cl = std::round(corner.left * scale), ct = std::round(corner.top * scale);
      const double cr2 = std::round(corner.right * scale), cb = std::round(corner.bottom * scale);
      const double sxs[4] = {static_cast<double>(src.left), static_cast<double>(src.left + corner.left),
                             static_cast<double>(src.right - corner.right), static_cast<double>(src.right)};
      const double sys[4] = {static_cast<double>(src.top), static_cast<double>(src.top + corner.top),
                             static_cast<double>(src.bottom - corner.bottom), static_cast<double>(src.bottom)};
      const double dxs[4] = {static_cast<double>(dest.left), dest.left + cl, dest.right - cr2,
                             static_cast<double>(dest.right)};
      const double dys[4] = {static_cast<double>(dest.top), dest.top + ct, dest.bottom - cb,
                             static_cast<double>(dest.bottom)};
      for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
          if (info.hole && row == 1 && col == 1) continue;
          // Only middle parts tile, each along its own axis; the centre can tile both ways, or is
          // skipped with hole.
          const bool middle = row == 1 || col == 1;
          DrawPart(cr, image.surface, sxs[col], sys[row], sxs[col + 1] - sxs[col], sys[row + 1] - sys[row],
                   dxs[col], dys[row], dxs[col + 1] - dxs[col], dys[row + 1] - dys[row],
                   middle && info.xtiled && col == 1, middle && info.ytiled && row == 1);
        }
      }
    }
  }

  if (extra.on) {
    // The group's alpha shapes the tint colour.
    cairo_pattern_t* shape = cairo_pop_group(cr);
    const double level = std::clamp(extra.level, 0, 255) / 255.0;
    cairo_set_source_rgba(cr, (extra.colour & 0xFF) / 255.0 * level, ((extra.colour >> 8) & 0xFF) / 255.0 * level,
                          ((extra.colour >> 16) & 0xFF) / 255.0 * level, info.fade / 255.0);
    cairo_mask(cr, shape);
    cairo_pattern_destroy(shape);
  } else if (grouped) {
    // Fading applies to the whole picture at once, so that the nine parts do not overlap-blend.
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, info.fade / 255.0);
  }
  cairo_restore(cr);
  return true;
}

namespace {

// A function-local static, so one context serves every caller.
PangoContext*& SharedContext() {
  static PangoContext* context = nullptr;
  return context;
}

void PrepareLayout(PangoLayout* layout, std::string_view text, const PangoFontDescription* font, bool underline,
                   PangoLanguage* language) {
  // Text is passed through SanitizeUtf8 before pango sees it. A null font falls back to a
  // description with an absolute size of 13 pixels. Underline and language apply to the whole
  // text.
  const std::string clean = SanitizeUtf8(text);
  pango_layout_set_text(layout, clean.c_str(), static_cast<int>(clean.size()));
  if (font) {
    pango_layout_set_font_description(layout, font);
  } else {
    PangoFontDescription* fallback = pango_font_description_from_string("Noto Sans");
    pango_font_description_set_absolute_size(fallback, 13 * PANGO_SCALE);
    pango_layout_set_font_description(layout, fallback);
    pango_font_description_free(fallback);
  }
  PangoAttrList* attrs = pango_attr_list_new();
  if (underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (language) pango_attr_list_insert(attrs, pango_attr_language_new(language));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
}

// Wrapping text gets its width and its alignment from pango. Otherwise the text is one line,
// limited in width only when ellipsized; the width is at least one pixel.
void ApplyStyle(PangoLayout* layout, unsigned style, int width) {
  if (style & DT_WORDBREAK) {
    pango_layout_set_width(layout, std::max(1, width) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    if (style & DT_CENTER) pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    else if (style & DT_RIGHT) pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
  } else {
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    if (style & DT_END_ELLIPSIS) {
      pango_layout_set_width(layout, std::max(1, width) * PANGO_SCALE);
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
  }
}

}  // namespace

// Built on first use with greyscale antialiasing, slight hinting, unhinted metrics and 96 dpi.
PangoContext* CRenderEngine::GetPangoContext() {
  PangoContext*& context = SharedContext();
  if (!context) {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    context = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 96.0);
  }
  return context;
}

void CRenderEngine::ResetFontMap() {
  PangoContext*& context = SharedContext();
  if (context) {
    g_object_unref(context);
    context = nullptr;
  }
  // A new font map reads the current fontconfig set, including fonts added since.
  PangoFontMap* map = pango_cairo_font_map_new();
  pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(map));
  g_object_unref(map);
}

// The caller owns the returned layout's reference.
PangoLayout* CRenderEngine::CreateLayout(std::string_view text, const PangoFontDescription* font, bool underline,
                                         PangoLanguage* language) {
  PangoLayout* layout = pango_layout_new(GetPangoContext());
  PrepareLayout(layout, text, font, underline, language);
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  return layout;
}

void CRenderEngine::DrawText(cairo_t* cr, const RECT& rc, std::string_view text, uint32_t argb,
                             const PangoFontDescription* font, bool underline, unsigned style,
                             PangoLanguage* language) {
  if (text.empty() || rc.IsEmpty() || (argb >> 24) == 0) return;
  LayoutPtr layout(pango_layout_new(GetPangoContext()));
  PrepareLayout(layout.get(), text, font, underline, language);
  ApplyStyle(layout.get(), style, rc.Width());
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
  double x = rc.left, y = rc.top;
  // Non-wrapping text is aligned by offsetting x: a 40-wide text in a 100-wide rect starts 30 in
  // when centred. Vertical placement uses the logical height.
  if (!(style & DT_WORDBREAK)) {
    if (style & DT_CENTER) x = rc.left + (rc.Width() - logical.width) / 2.0;
    else if (style & DT_RIGHT) x = rc.right - logical.width;
  }
  if (style & DT_VCENTER) y = rc.top + (rc.Height() - logical.height) / 2.0;
  else if (style & DT_BOTTOM) y = rc.bottom - logical.height;
  cairo_save(cr);
  cairo_rectangle(cr, rc.left, rc.top, rc.Width(), rc.Height());
  cairo_clip(cr);
  SetSourceColor(cr, argb);
  // Flooring puts the layout origin on a whole pixel.
  cairo_move_to(cr, std::floor(x), std::floor(y));
  pango_cairo_show_layout(cr, layout.get());
  cairo_restore(cr);
}

SIZE CRenderEngine::MeasureText(std::string_view text, const PangoFontDescription* font, bool underline,
                                unsigned style, int width, PangoLanguage* language) {
  LayoutPtr layout(pango_layout_new(GetPangoContext()));
  // Empty text is measured as "X" to get a line height, with width 0. Ellipsis is removed so the
  // full width is reported.
  PrepareLayout(layout.get(), text.empty() ? std::string_view("X") : text, font, underline, language);
  ApplyStyle(layout.get(), style & ~DT_END_ELLIPSIS, width);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
  return SIZE{text.empty() ? 0 : logical.width, logical.height};
}

}  // namespace vantor::ui
