/*
 * Implements the shared drawing helpers. A file-wide pixel scale sets the surface size in Canvas,
 * the "@Nx" name and the size check in Save, and the pixel range in Grain, so it must stay the
 * same between making a canvas and saving it. The gradient makers return patterns that the caller
 * must destroy. GildedFrame and DrawText save and restore the context around their drawing.
 * MeasureText and DrawText build their layouts through one function, so they treat text alike.
 */
#include "paint.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace art {

// Splits 0xRRGGBB into channels from 0 to 1: 0x804000 gives r = 128 / 255 = 0.502, g = 0.251 and b
// = 0.
Color Hex(uint32_t rgb, double a) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, a};
}

void SetColor(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

namespace {
int pixel_scale = 1;
}  // namespace

void SetPixelScale(int scale) { pixel_scale = scale; }
int PixelScale() { return pixel_scale; }

// The surface has width * scale by height * scale pixels, and the context is scaled by the same
// factor, so drawing code works in units at any scale.
Canvas::Canvas(int w, int h) : width(w), height(h) {
  surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * pixel_scale, h * pixel_scale);
  cr = cairo_create(surface);
  cairo_scale(cr, pixel_scale, pixel_scale);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
}

Canvas::~Canvas() {
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void Save(Canvas& canvas, const std::string& path) {
  cairo_surface_flush(canvas.surface);
  std::string file = path;
  if (pixel_scale != 1) file.insert(file.rfind('.'), "@" + std::to_string(pixel_scale) + "x");
  if (cairo_image_surface_get_width(canvas.surface) != canvas.width * pixel_scale ||
      cairo_image_surface_get_height(canvas.surface) != canvas.height * pixel_scale ||
      cairo_surface_write_to_png(canvas.surface, file.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

// Clamps r to half the width and half the height: w 10, h 4 and r 12 give r = 2. Each rectangle
// starts a new subpath, so several can share one path without joining lines. The corners run
// clockwise from the top right.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

static void AddStop(cairo_pattern_t* p, double offset, uint32_t rgb) {
  Color c = Hex(rgb);
  cairo_pattern_add_color_stop_rgb(p, offset, c.r, c.g, c.b);
}

cairo_pattern_t* GoldGradient(double y0, double y1) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  AddStop(p, 0.00, 0xFFF4CF);
  AddStop(p, 0.22, palette::kGoldLight);
  AddStop(p, 0.48, palette::kGold);
  AddStop(p, 0.62, palette::kGoldDeep);
  AddStop(p, 0.82, 0xC79A48);
  AddStop(p, 1.00, 0xF0D58E);
  return p;
}

// A positive lift moves each channel toward 255 by lift / 2 of the gap, and a negative lift scales
// the channel down. Channel 100 with lift 0.1 gives 100 + 155 * 0.05 = 107.75, stored as 107; with
// lift -0.35 it gives 65.
static uint32_t Lift(uint32_t rgb, double lift) {
  auto channel = [&](int shift) {
    double v = (rgb >> shift) & 0xFF;
    v = lift >= 0 ? v + (255 - v) * lift * 0.5 : v * (1 + lift);
    return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

cairo_pattern_t* BronzeGradient(double y0, double y1, double lift) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  AddStop(p, 0.0, Lift(palette::kBronzeLight, lift));
  AddStop(p, 0.45, Lift(palette::kBronze, lift));
  AddStop(p, 1.0, Lift(palette::kBronzeDark, lift));
  return p;
}

void Grain(Canvas& canvas, int x0, int y0, int w, int h, double strength, uint32_t seed) {
  // Flushes before editing the raw pixels and marks them dirty afterwards, so cairo sees the
  // change. The rectangle, given in units, is multiplied by the scale and clipped to the canvas.
  cairo_surface_flush(canvas.surface);
  unsigned char* data = cairo_image_surface_get_data(canvas.surface);
  const int stride = cairo_image_surface_get_stride(canvas.surface);
  uint32_t state = seed * 2654435761u + 1;
  const int s = pixel_scale;
  for (int y = std::max(0, y0 * s); y < std::min(canvas.height, y0 + h) * s; ++y) {
    for (int x = std::max(0, x0 * s); x < std::min(canvas.width, x0 + w) * s; ++x) {
      // The state advances once per pixel, whether or not the pixel is transparent, so a pixel's
      // noise depends only on the seed and its place in the rectangle.
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      auto* px = reinterpret_cast<uint32_t*>(data + y * stride) + x;
      const int a = *px >> 24;
      if (a == 0) continue;
      // The noise is (byte - 128) * strength / 4. With strength 0.12 and byte 255 it is 127 * 0.03
      // = 3.81, truncated to 3.
      const int delta = static_cast<int>((static_cast<int>(state & 0xFF) - 128) * strength * 0.25);
      uint32_t out = static_cast<uint32_t>(a) << 24;
      for (int shift = 0; shift <= 16; shift += 8) {
        // The pixel data is premultiplied ARGB, so the noise is scaled by alpha and each channel
        // is clamped to alpha, which keeps the channels from exceeding alpha.
        const int v = std::clamp(static_cast<int>((*px >> shift) & 0xFF) + delta * a / 255, 0, a);
        out |= static_cast<uint32_t>(v) << shift;
      }
      *px = out;
    }
  }
  cairo_surface_mark_dirty(canvas.surface);
}

void GildedFrame(cairo_t* cr, double x, double y, double w, double h, double radius, double width) {
  cairo_save(cr);
  // Dark bed under the gold.
  RoundedRect(cr, x, y, w, h, radius);
  SetColor(cr, Hex(0x000000, 0.85));
  cairo_set_line_width(cr, width + 2);
  cairo_stroke(cr);
  // The gold body.
  RoundedRect(cr, x, y, w, h, radius);
  cairo_pattern_t* gold = GoldGradient(y, y + h);
  cairo_set_source(cr, gold);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  cairo_pattern_destroy(gold);
  // A thin highlight on the gold's inner edge gives it relief.
  if (width >= 2) {
    const double inset = width / 2 - 0.5;
    RoundedRect(cr, x + inset, y + inset, w - 2 * inset, h - 2 * inset, std::max(0.0, radius - inset));
    SetColor(cr, Hex(0xFFF6DA, 0.35));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

static PangoLayout* MakeLayout(cairo_t* cr, const std::string& text, const TextStyle& style) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, style.family.c_str());
  pango_font_description_set_absolute_size(font, style.pixel_size * PANGO_SCALE);
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  // Letter spacing is added as a Pango attribute in Pango units. The font options set greyscale
  // antialiasing and slight hinting, and context_changed makes the layout pick up those options.
  if (style.letter_spacing != 0) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(static_cast<int>(style.letter_spacing * PANGO_SCALE)));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_text(layout, text.c_str(), -1);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  pango_layout_context_changed(layout);
  return layout;
}

void MeasureText(cairo_t* cr, const std::string& text, const TextStyle& style, double* width, double* height) {
  PangoLayout* layout = MakeLayout(cr, text, style);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  *width = logical.width - style.letter_spacing;
  *height = logical.height;
  g_object_unref(layout);
}

void DrawText(cairo_t* cr, const std::string& text, const TextStyle& style, double x, double y, double w, double h,
              cairo_pattern_t* fill, Color color, double shadow_alpha) {
  PangoLayout* layout = MakeLayout(cr, text, style);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  const double text_w = logical.width - style.letter_spacing;
  double tx = x;
  if (style.align == Align::kCenter) tx = x + (w - text_w) / 2;
  if (style.align == Align::kRight) tx = x + w - text_w;
  // Centre the ink, not the line box, so that CJK and Latin labels sit alike.
  const double ty = std::round(y + (h - ink.height) / 2 - ink.y);
  // ty puts the top of the ink at y + (h - ink height) / 2. A box with y 0 and h 26, holding ink
  // 12 high with ink.y 5, gives ty = 7 - 5 = 2. Both origins are rounded to whole units.
  tx = std::round(tx);
  cairo_save(cr);
  // The shadow is the text's outline, stroked 1.6 wide and filled, one unit lower. It is drawn
  // before the face, so it shows as a dark edge below and around the glyphs.
  if (shadow_alpha > 0) {
    cairo_move_to(cr, tx, ty + 1);
    pango_cairo_layout_path(cr, layout);
    SetColor(cr, Hex(0x000000, shadow_alpha));
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
  }
  cairo_move_to(cr, tx, ty);
  pango_cairo_layout_path(cr, layout);
  if (fill) {
    cairo_set_source(cr, fill);
  } else {
    SetColor(cr, color);
  }
  cairo_fill(cr);
  cairo_restore(cr);
  g_object_unref(layout);
}

}  // namespace art
