#include "gallery_art.h"

#include <cairo.h>

#include <array>
#include <cmath>
#include <functional>

namespace vantor::ui::test {

namespace {

// Colours of the skin's palette (skin-style.md).
struct Rgb {
  double r, g, b;
};
constexpr Rgb kText{0xE8 / 255.0, 0xEA / 255.0, 0xF0 / 255.0};
constexpr Rgb kSecondary{0x9A / 255.0, 0xA1 / 255.0, 0xB2 / 255.0};
constexpr Rgb kDisabled{0x5A / 255.0, 0x60 / 255.0, 0x70 / 255.0};
constexpr Rgb kAccent{0xFF / 255.0, 0x5A / 255.0, 0x1F / 255.0};
constexpr Rgb kPanel{0x1B / 255.0, 0x1E / 255.0, 0x25 / 255.0};
constexpr Rgb kRaised{0x26 / 255.0, 0x2A / 255.0, 0x33 / 255.0};
constexpr Rgb kRaisedHot{0x2F / 255.0, 0x34 / 255.0, 0x40 / 255.0};
constexpr Rgb kBorder{0x32 / 255.0, 0x37 / 255.0, 0x44 / 255.0};

void Source(cairo_t* cr, Rgb c, double a = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// Draws a picture of w x h (in 1x units) at the given scale and writes it.
void Picture(const std::filesystem::path& dir, std::vector<std::string>& names, const std::string& name, int w,
             int h, double scale, const std::function<void(cairo_t*)>& draw) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w * scale),
                                                        static_cast<int>(h * scale));
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(surface, (dir / name).c_str());
  cairo_surface_destroy(surface);
  names.push_back(name);
}

// A 20 x 20 line icon, stroked 1.5 wide in colour, drawn at twice the size for sharp scaling.
void Icon(const std::filesystem::path& dir, std::vector<std::string>& names, const std::string& name, Rgb colour,
          const std::function<void(cairo_t*)>& path) {
  Picture(dir, names, name, 20, 20, 2.0, [&](cairo_t* cr) {
    cairo_set_line_width(cr, 1.5);
    Source(cr, colour);
    path(cr);
  });
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The mouse seen from above, in a 220 x 300 frame.
void MouseBody(cairo_t* cr) {
  cairo_move_to(cr, 110, 12);
  cairo_curve_to(cr, 150, 12, 178, 36, 180, 80);
  cairo_curve_to(cr, 183, 130, 186, 200, 168, 250);
  cairo_curve_to(cr, 155, 285, 130, 292, 110, 292);
  cairo_curve_to(cr, 90, 292, 65, 285, 52, 250);
  cairo_curve_to(cr, 34, 200, 37, 130, 40, 80);
  cairo_curve_to(cr, 42, 36, 70, 12, 110, 12);
  cairo_close_path(cr);
}

// The three lamp zones: strips along both flanks and the logo on the palm.
void LeftStrip(cairo_t* cr) {
  cairo_move_to(cr, 50, 196);
  cairo_curve_to(cr, 51, 228, 56, 250, 66, 272);
}
void RightStrip(cairo_t* cr) {
  cairo_move_to(cr, 170, 196);
  cairo_curve_to(cr, 169, 228, 164, 250, 154, 272);
}
void Logo(cairo_t* cr) {
  cairo_move_to(cr, 96, 190);
  cairo_line_to(cr, 110, 214);
  cairo_line_to(cr, 124, 190);
}

void MouseGlyph(cairo_t* cr) {
  RoundRect(cr, 5.5, 2.5, 9, 15, 4.5);
  cairo_stroke(cr);
  cairo_move_to(cr, 10, 3);
  cairo_line_to(cr, 10, 7.5);
  cairo_stroke(cr);
}
void PadGlyph(cairo_t* cr) {
  RoundRect(cr, 2.5, 5, 15, 10, 2);
  cairo_stroke(cr);
  cairo_move_to(cr, 5, 12);
  cairo_line_to(cr, 15, 12);
  cairo_stroke(cr);
}
void KeyboardGlyph(cairo_t* cr) {
  RoundRect(cr, 1.75, 5, 16.5, 10, 2);
  cairo_stroke(cr);
  for (double x : {5.0, 8.0, 11.0, 14.0}) {
    cairo_arc(cr, x, 8.5, 0.6, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  cairo_move_to(cr, 6.5, 12);
  cairo_line_to(cr, 13.5, 12);
  cairo_stroke(cr);
}
// The link badge of the synchronised-lighting states.
void SyncBadge(cairo_t* cr) {
  Source(cr, kAccent);
  cairo_arc(cr, 16, 4, 3.2, 0, 2 * M_PI);
  cairo_fill(cr);
  Source(cr, kPanel);
  cairo_set_line_width(cr, 1.0);
  cairo_arc(cr, 16, 4, 1.5, 0.3, 2 * M_PI - 0.3);
  cairo_stroke(cr);
}

}  // namespace

std::vector<std::string> DrawGalleryArt(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  std::vector<std::string> names;
  auto& n = names;

  // Title bar.
  Picture(dir, n, "logo.png", 24, 24, 2.0, [](cairo_t* cr) {
    Source(cr, kAccent);
    cairo_set_line_width(cr, 3.2);
    cairo_move_to(cr, 4, 6);
    cairo_line_to(cr, 12, 19);
    cairo_line_to(cr, 20, 6);
    cairo_stroke(cr);
    Source(cr, kText);
    cairo_arc(cr, 12, 5, 1.8, 0, 2 * M_PI);
    cairo_fill(cr);
  });
  Icon(dir, n, "icon_skin.png", kText, [](cairo_t* cr) {
    cairo_arc(cr, 10, 10, 7, 0.5, 2 * M_PI - 0.2);
    cairo_curve_to(cr, 15, 9, 12, 11, 13.5, 13.5);
    cairo_stroke(cr);
    for (const auto& p : {std::pair{7.0, 7.5}, std::pair{10.5, 6.0}, std::pair{6.5, 11.5}}) {
      cairo_arc(cr, p.first, p.second, 1.1, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  });
  Icon(dir, n, "icon_settings.png", kText, [](cairo_t* cr) {
    cairo_arc(cr, 10, 10, 2.6, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_arc(cr, 10, 10, 5.8, 0, 2 * M_PI);
    cairo_stroke(cr);
    for (int i = 0; i < 8; ++i) {
      const double a = i * M_PI / 4;
      cairo_move_to(cr, 10 + 6.4 * std::cos(a), 10 + 6.4 * std::sin(a));
      cairo_line_to(cr, 10 + 8.4 * std::cos(a), 10 + 8.4 * std::sin(a));
    }
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
  });
  Icon(dir, n, "icon_min.png", kText, [](cairo_t* cr) {
    cairo_move_to(cr, 5, 10);
    cairo_line_to(cr, 15, 10);
    cairo_stroke(cr);
  });
  Icon(dir, n, "icon_close.png", kText, [](cairo_t* cr) {
    cairo_move_to(cr, 5.5, 5.5);
    cairo_line_to(cr, 14.5, 14.5);
    cairo_move_to(cr, 14.5, 5.5);
    cairo_line_to(cr, 5.5, 14.5);
    cairo_stroke(cr);
  });
  Icon(dir, n, "icon_prev.png", kSecondary, [](cairo_t* cr) {
    cairo_move_to(cr, 12, 5);
    cairo_line_to(cr, 7, 10);
    cairo_line_to(cr, 12, 15);
    cairo_stroke(cr);
  });
  Icon(dir, n, "icon_next.png", kSecondary, [](cairo_t* cr) {
    cairo_move_to(cr, 8, 5);
    cairo_line_to(cr, 13, 10);
    cairo_line_to(cr, 8, 15);
    cairo_stroke(cr);
  });

  // Profile commands.
  Icon(dir, n, "icon_add.png", kText, [](cairo_t* cr) {
    cairo_move_to(cr, 10, 4.5);
    cairo_line_to(cr, 10, 15.5);
    cairo_move_to(cr, 4.5, 10);
    cairo_line_to(cr, 15.5, 10);
    cairo_stroke(cr);
  });
  Icon(dir, n, "icon_copy.png", kText, [](cairo_t* cr) {
    RoundRect(cr, 7, 7, 9, 9, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 4, 12.5);
    cairo_line_to(cr, 4, 5.5);
    cairo_arc(cr, 5.5, 5.5, 1.5, M_PI, 1.5 * M_PI);
    cairo_line_to(cr, 12.5, 4);
    cairo_stroke(cr);
  });
  Icon(dir, n, "icon_delete.png", kText, [](cairo_t* cr) {
    cairo_move_to(cr, 4, 6);
    cairo_line_to(cr, 16, 6);
    cairo_move_to(cr, 8, 6);
    cairo_line_to(cr, 8.5, 3.8);
    cairo_line_to(cr, 11.5, 3.8);
    cairo_line_to(cr, 12, 6);
    cairo_move_to(cr, 5.5, 6);
    cairo_line_to(cr, 6.5, 16);
    cairo_line_to(cr, 13.5, 16);
    cairo_line_to(cr, 14.5, 6);
    cairo_stroke(cr);
  });
  Icon(dir, n, "icon_import.png", kText, [](cairo_t* cr) {
    cairo_move_to(cr, 10, 3.5);
    cairo_line_to(cr, 10, 12);
    cairo_move_to(cr, 6.5, 8.5);
    cairo_line_to(cr, 10, 12);
    cairo_line_to(cr, 13.5, 8.5);
    cairo_move_to(cr, 4, 12.5);
    cairo_line_to(cr, 4, 16);
    cairo_line_to(cr, 16, 16);
    cairo_line_to(cr, 16, 12.5);
    cairo_stroke(cr);
  });
  Icon(dir, n, "icon_export.png", kText, [](cairo_t* cr) {
    cairo_move_to(cr, 10, 12);
    cairo_line_to(cr, 10, 3.5);
    cairo_move_to(cr, 6.5, 7);
    cairo_line_to(cr, 10, 3.5);
    cairo_line_to(cr, 13.5, 7);
    cairo_move_to(cr, 4, 12.5);
    cairo_line_to(cr, 4, 16);
    cairo_line_to(cr, 16, 16);
    cairo_line_to(cr, 16, 12.5);
    cairo_stroke(cr);
  });
  Icon(dir, n, "icon_reset.png", kText, [](cairo_t* cr) {
    cairo_arc(cr, 10, 10.5, 5.5, -0.9 * M_PI, 0.6 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, 3.2, 5.2);
    cairo_line_to(cr, 4.6, 8.4);
    cairo_line_to(cr, 7.8, 7.2);
    cairo_stroke(cr);
  });
  Icon(dir, n, "icon_record.png", kAccent, [](cairo_t* cr) {
    cairo_arc(cr, 10, 10, 6.5, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_arc(cr, 10, 10, 3.5, 0, 2 * M_PI);
    cairo_fill(cr);
  });
  Icon(dir, n, "icon_target.png", kText, [](cairo_t* cr) {
    cairo_arc(cr, 10, 10, 5.5, 0, 2 * M_PI);
    cairo_stroke(cr);
    for (const auto& l : {std::array{10.0, 2.5, 10.0, 6.0}, std::array{10.0, 14.0, 10.0, 17.5},
                          std::array{2.5, 10.0, 6.0, 10.0}, std::array{14.0, 10.0, 17.5, 10.0}}) {
      cairo_move_to(cr, l[0], l[1]);
      cairo_line_to(cr, l[2], l[3]);
    }
    cairo_stroke(cr);
    Source(cr, kAccent);
    cairo_arc(cr, 10, 10, 1.6, 0, 2 * M_PI);
    cairo_fill(cr);
  });

  // Check boxes and radio marks, 16 x 16.
  const std::pair<const char*, int> checks[] = {{"check_off.png", 0}, {"check_hot.png", 1}, {"check_on.png", 2}};
  for (const auto& [name, state] : checks) {
    const int s = state;
    Picture(dir, n, name, 16, 16, 2.0, [s](cairo_t* cr) {
      RoundRect(cr, 1.5, 1.5, 13, 13, 3);
      if (s == 2) {
        Source(cr, kAccent);
        cairo_fill(cr);
        Source(cr, {1, 1, 1});
        cairo_set_line_width(cr, 1.8);
        cairo_move_to(cr, 4.5, 8.2);
        cairo_line_to(cr, 7, 10.7);
        cairo_line_to(cr, 11.6, 5.6);
        cairo_stroke(cr);
      } else {
        Source(cr, kPanel);
        cairo_fill_preserve(cr);
        Source(cr, s == 1 ? kSecondary : kDisabled);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
      }
    });
  }
  const std::pair<const char*, int> radios[] = {{"radio_off.png", 0}, {"radio_hot.png", 1}, {"radio_on.png", 2}};
  for (const auto& [name, state] : radios) {
    const int s = state;
    Picture(dir, n, name, 16, 16, 2.0, [s](cairo_t* cr) {
      cairo_arc(cr, 8, 8, 6.5, 0, 2 * M_PI);
      Source(cr, kPanel);
      cairo_fill_preserve(cr);
      Source(cr, s == 2 ? kAccent : s == 1 ? kSecondary : kDisabled);
      cairo_set_line_width(cr, s == 2 ? 1.6 : 1.2);
      cairo_stroke(cr);
      if (s == 2) {
        Source(cr, kAccent);
        cairo_arc(cr, 8, 8, 3.4, 0, 2 * M_PI);
        cairo_fill(cr);
      }
    });
  }

  // The device picture and its lamp zones.
  Picture(dir, n, "device_mouse.png", 220, 300, 2.0, [](cairo_t* cr) {
    MouseBody(cr);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 12, 0, 292);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0x2F / 255.0, 0x34 / 255.0, 0x40 / 255.0);
    cairo_pattern_add_color_stop_rgb(shade, 1, kRaised.r, kRaised.g, kRaised.b);
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    Source(cr, {0x45 / 255.0, 0x4B / 255.0, 0x5A / 255.0});
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Button split and the edge of the palm.
    Source(cr, kPanel);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 110, 13);
    cairo_line_to(cr, 110, 40);
    cairo_move_to(cr, 110, 84);
    cairo_line_to(cr, 110, 120);
    cairo_move_to(cr, 41, 112);
    cairo_curve_to(cr, 80, 126, 140, 126, 179, 112);
    cairo_stroke(cr);
    // Wheel, DPI button, side buttons.
    RoundRect(cr, 103, 44, 14, 36, 7);
    Source(cr, kPanel);
    cairo_fill_preserve(cr);
    Source(cr, {0x4A / 255.0, 0x51 / 255.0, 0x62 / 255.0});
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    for (int y = 50; y < 76; y += 5) {
      cairo_move_to(cr, 106, y);
      cairo_line_to(cr, 114, y);
    }
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    RoundRect(cr, 104, 90, 12, 16, 3);
    Source(cr, kPanel);
    cairo_fill(cr);
    for (double y : {134.0, 166.0}) {
      RoundRect(cr, 35, y, 12, 28, 4);
      Source(cr, kRaisedHot);
      cairo_fill_preserve(cr);
      Source(cr, {0x45 / 255.0, 0x4B / 255.0, 0x5A / 255.0});
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
    // Lamp zones, unlit.
    for (auto* zone : {&LeftStrip, &RightStrip, &Logo}) {
      zone(cr);
      Source(cr, {0x14 / 255.0, 0x16 / 255.0, 0x1B / 255.0});
      cairo_set_line_width(cr, zone == &Logo ? 5 : 6);
      cairo_stroke(cr);
    }
  });
  // Each lamp as a white shape over its zone's box, for the key buttons to tint.
  const struct {
    const char* name;
    double x, y;
    int w, h;
    void (*zone)(cairo_t*);
    double width;
  } lamps[] = {{"lamp_left.png", 42, 188, 32, 92, &LeftStrip, 6},
               {"lamp_right.png", 146, 188, 32, 92, &RightStrip, 6},
               {"lamp_logo.png", 88, 182, 44, 40, &Logo, 5}};
  for (const auto& lamp : lamps) {
    Picture(dir, n, lamp.name, lamp.w, lamp.h, 2.0, [&lamp](cairo_t* cr) {
      cairo_translate(cr, -lamp.x, -lamp.y);
      lamp.zone(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_set_line_width(cr, lamp.width);
      cairo_stroke(cr);
    });
  }
  Picture(dir, n, "keyset_mark.png", 8, 8, 2.0, [](cairo_t* cr) {
    cairo_arc(cr, 4, 4, 3.2, 0, 2 * M_PI);
    Source(cr, kAccent);
    cairo_fill_preserve(cr);
    Source(cr, kPanel);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  });

  // Selector icons: normal, selected, and the synchronised pair.
  const struct {
    const char* prefix;
    void (*glyph)(cairo_t*);
  } kinds[] = {{"ms_device", &MouseGlyph}, {"hard_mp_device", &PadGlyph}, {"kb_device", &KeyboardGlyph}};
  for (const auto& kind : kinds) {
    for (int state = 0; state < 4; ++state) {
      static const char* kSuffix[] = {"_normal.png", "_selected.png", "_synchro_normal.png", "_synchro_selected.png"};
      Icon(dir, n, std::string(kind.prefix) + kSuffix[state], (state % 2) ? kAccent : kSecondary, [&kind, state](cairo_t* cr) {
        kind.glyph(cr);
        if (state >= 2) SyncBadge(cr);
      });
    }
  }

  // A wide picture for the panning button.
  Picture(dir, n, "panorama.png", 480, 200, 1.0, [](cairo_t* cr) {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 200);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0x2A / 255.0, 0x1F / 255.0, 0x3A / 255.0);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0xC8 / 255.0, 0x5A / 255.0, 0x3A / 255.0);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    cairo_arc(cr, 330, 120, 34, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 0.85, 0.6, 0.9);
    cairo_fill(cr);
    const double layers[3][3] = {{0.20, 0.16, 0.26}, {0.14, 0.12, 0.18}, {0.08, 0.08, 0.11}};
    for (int l = 0; l < 3; ++l) {
      cairo_move_to(cr, 0, 200);
      for (int x = 0; x <= 480; x += 20) {
        const double y = 120 + l * 25 + 22 * std::sin(x / (45.0 + l * 17) + l * 2.1) + 10 * std::sin(x / 13.0 + l);
        cairo_line_to(cr, x, y);
      }
      cairo_line_to(cr, 480, 200);
      cairo_close_path(cr);
      cairo_set_source_rgb(cr, layers[l][0], layers[l][1], layers[l][2]);
      cairo_fill(cr);
    }
  });
  return names;
}

}  // namespace vantor::ui::test
