#pragma once
// Drawing: colours, rounded rectangles and borders with cairo, image descriptions over PNG files,
// text with pango. Everything here runs on the UI thread.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ui/ui_defs.h"

namespace vantor::ui {

// "#AARRGGBB", "#RRGGBB" (opaque), "0xAARRGGBB" or a decimal number. False for anything else.
bool ParseColor(std::string_view text, uint32_t* argb);
// "a,b,c,d" into a rectangle; "n" alone sets all four when allowSingle.
bool ParseRect(std::string_view text, RECT* rc, bool allowSingle = false);
bool ParseSize(std::string_view text, SIZE* size);
bool ParseBool(std::string_view text);
int ParseInt(std::string_view text, int fallback = 0);

// A loaded picture, premultiplied ARGB as cairo keeps it.
struct TImageInfo {
  cairo_surface_t* surface = nullptr;
  int width = 0;
  int height = 0;
};

// An image description: a bare file name, or keys in the form file='a.png' source='0,0,8,8' ....
struct TDrawInfo {
  std::string file;
  std::string restype;
  RECT dest;
  RECT source;
  RECT corner;
  bool hasDest = false;
  bool hasSource = false;
  uint32_t mask = 0;
  bool hasMask = false;
  int fade = 255;
  bool hole = false;
  bool xtiled = false;
  bool ytiled = false;
};
TDrawInfo ParseImageDescription(std::string_view description);

// The three extra values an image drawing may carry (the lamp of a key button): when on, the
// picture is used as a shape filled with colour (0x00BBGGRR) dimmed to level (0-255).
struct TDrawExtra {
  uint32_t colour = 0;
  int level = 255;
  bool on = false;
};

// A font of the font table at one DPI.
struct TFontInfo {
  std::string face;
  int size = 13;  // pixels at 96 DPI
  bool bold = false;
  bool underline = false;
  bool italic = false;
};

class CRenderEngine {
 public:
  // Shapes. Colours are 0xAARRGGBB; a zero alpha draws nothing.
  static void SetSourceColor(cairo_t* cr, uint32_t argb);
  static void RoundRectPath(cairo_t* cr, const RECT& rc, double rx, double ry);
  static void DrawColor(cairo_t* cr, const RECT& rc, uint32_t argb, SIZE round = {});
  // A border of widths (left, top, right, bottom) inside rc; with round corners only the
  // uniform width left is used.
  static void DrawBorder(cairo_t* cr, const RECT& rc, const RECT& widths, uint32_t argb, SIZE round = {});

  // Draws a description over rcItem (dest is relative to rcItem's top-left and clipped to it).
  // scale is the DPI factor for dest and corner. False when the picture cannot be loaded.
  static bool DrawImage(cairo_t* cr, const TImageInfo& image, const RECT& rcItem, const RECT& rcPaint,
                        const TDrawInfo& info, double scale, const TDrawExtra& extra = {});

  // Text. style is DT_* flags. font may be null (the toolkit's fallback font).
  static void DrawText(cairo_t* cr, const RECT& rc, std::string_view text, uint32_t argb,
                       const PangoFontDescription* font, bool underline, unsigned style,
                       PangoLanguage* language = nullptr);
  // Size of text drawn with style into a box of width (for DT_WORDBREAK; ignored otherwise).
  static SIZE MeasureText(std::string_view text, const PangoFontDescription* font, bool underline,
                          unsigned style, int width, PangoLanguage* language = nullptr);
  // A layout for edits that need caret positions; the caller owns the reference.
  static PangoLayout* CreateLayout(std::string_view text, const PangoFontDescription* font,
                                   bool underline, PangoLanguage* language = nullptr);

  // The shared pango context (created on first use; reset when private fonts are added).
  static PangoContext* GetPangoContext();
  static void ResetFontMap();
};

struct LayoutDeleter {
  void operator()(PangoLayout* layout) const {
    if (layout) g_object_unref(layout);
  }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

}  // namespace vantor::ui
