// The skinned message box: background 304, confirm and cancel buttons 311-314
// and the small close cross 316.
#include <cmath>

#include "images.h"
#include "paint.h"

namespace art {
namespace {

// The box shows only the top 109 rows of its 112-row background.
constexpr int kVisibleHeight = 109;

// Adds the path only, without stroking it. The path is an L whose two 9-unit arms run from (x, y)
// in the directions sx and sy, plus a near-zero segment 3 units in along the diagonal. The square
// cap that the caller sets turns that segment into a dot.
void CornerBracket(cairo_t* cr, double x, double y, int sx, int sy) {
  cairo_move_to(cr, x, y + sy * 9);
  cairo_line_to(cr, x, y);
  cairo_line_to(cr, x + sx * 9, y);
  cairo_move_to(cr, x + sx * 3, y + sy * 3);
  cairo_line_to(cr, x + sx * 3.01, y + sy * 3.01);
}

// Fills all 112 rows dark first, then paints the panel over the 109 visible ones. Grain runs over
// the visible rows after the band and before the gilt, so the gold lines stay smooth.
void Background(const std::string& dir) {
  Canvas c(256, 112);
  cairo_t* cr = c.cr;
  const double w = 256, h = kVisibleHeight;
  // The rows below the visible area continue the frame.
  cairo_rectangle(cr, 0, 0, 256, 112);
  SetColor(cr, Hex(0x0A0706));
  cairo_fill(cr);
  // Body: a dark panel warmed by a glow under the title.
  cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(body, 0, 0.11, 0.08, 0.06);
  cairo_pattern_add_color_stop_rgb(body, 1, 0.05, 0.04, 0.03);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source(cr, body);
  cairo_fill(cr);
  cairo_pattern_destroy(body);
  cairo_pattern_t* glow = cairo_pattern_create_radial(128, 36, 4, 128, 36, 130);
  cairo_pattern_add_color_stop_rgba(glow, 0, 0.55, 0.35, 0.15, 0.30);
  cairo_pattern_add_color_stop_rgba(glow, 1, 0.55, 0.35, 0.15, 0);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
  // Title band of bronze.
  cairo_rectangle(cr, 4, 4, w - 8, 26);
  cairo_pattern_t* band = BronzeGradient(4, 30, 0.1);
  cairo_set_source(cr, band);
  cairo_fill(cr);
  cairo_pattern_destroy(band);
  Grain(c, 0, 0, 256, kVisibleHeight, 0.10, 304);
  // Gilt rule under the band with a diamond at its centre.
  cairo_pattern_t* gold = GoldGradient(28, 33);
  cairo_rectangle(cr, 4, 30, w - 8, 1);
  cairo_set_source(cr, gold);
  cairo_fill(cr);
  cairo_rectangle(cr, 4, 31, w - 8, 1);
  SetColor(cr, Hex(0x000000, 0.7));
  cairo_fill(cr);
  cairo_move_to(cr, 128, 27.5);
  cairo_line_to(cr, 131, 30.5);
  cairo_line_to(cr, 128, 33.5);
  cairo_line_to(cr, 125, 30.5);
  cairo_close_path(cr);
  cairo_set_source(cr, gold);
  cairo_fill(cr);
  cairo_pattern_destroy(gold);
  // Frame: black outline, gold body, bronze inner bevel.
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  SetColor(cr, Hex(0x000000));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  GildedFrame(cr, 2.5, 2.5, w - 5, h - 5, 1.5, 2.2);
  // Corner brackets frame the panel without crossing the message.
  CornerBracket(cr, 7.5, 35.5, 1, 1);
  CornerBracket(cr, w - 7.5, 35.5, -1, 1);
  CornerBracket(cr, 7.5, h - 7.5, 1, -1);
  CornerBracket(cr, w - 7.5, h - 7.5, -1, -1);
  cairo_pattern_t* gold2 = GoldGradient(30, h);
  cairo_set_source(cr, gold2);
  cairo_set_line_width(cr, 1.3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_stroke(cr);
  cairo_pattern_destroy(gold2);
  // Crest ornaments at the ends of the title band.
  DrawCrest(cr, 16, 17, 15);
  Save(c, dir + "/304.png");
}

// Layers a black rounded rectangle, a gradient fill inset by one unit, a gold stroke on the fill's
// path, a sheen and the label. `lit` raises the fill by 1.3 for confirm and 1.35 for cancel, so
// the confirm button's top red of 0.62 becomes 0.806. It also widens the stroke and strengthens
// the sheen.
void DialogButton(const std::string& dir, int id, const std::string& label, bool confirm, bool lit) {
  Canvas c(74, 26);
  cairo_t* cr = c.cr;
  RoundedRect(cr, 0.5, 0.5, 73, 25, 4.5);
  SetColor(cr, Hex(0x000000, 0.9));
  cairo_fill(cr);
  RoundedRect(cr, 1.5, 1.5, 71, 23, 3.5);
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, 1, 0, 25);
  if (confirm) {
    const double k = lit ? 1.3 : 1.0;
    cairo_pattern_add_color_stop_rgb(fill, 0, 0.62 * k, 0.22 * k, 0.12 * k);
    cairo_pattern_add_color_stop_rgb(fill, 0.5, 0.42 * k, 0.12 * k, 0.06 * k);
    cairo_pattern_add_color_stop_rgb(fill, 1, 0.24 * k, 0.06 * k, 0.03 * k);
  } else {
    const double k = lit ? 1.35 : 1.0;
    cairo_pattern_add_color_stop_rgb(fill, 0, 0.38 * k, 0.28 * k, 0.17 * k);
    cairo_pattern_add_color_stop_rgb(fill, 0.5, 0.24 * k, 0.17 * k, 0.10 * k);
    cairo_pattern_add_color_stop_rgb(fill, 1, 0.12 * k, 0.09 * k, 0.06 * k);
  }
  cairo_set_source(cr, fill);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(fill);
  cairo_pattern_t* gold = GoldGradient(1, 25);
  cairo_set_source(cr, gold);
  cairo_set_line_width(cr, lit ? 1.6 : 1.2);
  cairo_stroke(cr);
  cairo_pattern_destroy(gold);
  // A sheen over the upper half.
  RoundedRect(cr, 3, 3, 68, 10, 2.5);
  cairo_pattern_t* sheen = cairo_pattern_create_linear(0, 3, 0, 13);
  cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 0.95, 0.8, lit ? 0.28 : 0.18);
  cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 0.95, 0.8, 0);
  cairo_set_source(cr, sheen);
  cairo_fill(cr);
  cairo_pattern_destroy(sheen);
  TextStyle style{.pixel_size = 13, .bold = true, .letter_spacing = 4};
  // The label box spans x 2 to 74, so the centred text sits one unit right of the button's middle.
  DrawText(cr, label, style, 2, 0, 72, 26, nullptr, lit ? Hex(0xFFF6DC) : Hex(palette::kParchment), 0.9);
  Save(c, dir + "/" + std::to_string(id) + ".png");
}

// A 9 x 9 cross stroked twice from one copied path: 3 units of dark under 1.7 units of gold.
void CloseCross(const std::string& dir) {
  Canvas c(9, 9);
  cairo_t* cr = c.cr;
  cairo_move_to(cr, 1.5, 1.5);
  cairo_line_to(cr, 7.5, 7.5);
  cairo_move_to(cr, 7.5, 1.5);
  cairo_line_to(cr, 1.5, 7.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_path_t* path = cairo_copy_path(cr);
  SetColor(cr, Hex(0x000000, 0.7));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_append_path(cr, path);
  cairo_path_destroy(path);
  cairo_pattern_t* gold = GoldGradient(0, 9);
  cairo_set_source(cr, gold);
  cairo_set_line_width(cr, 1.7);
  cairo_stroke(cr);
  cairo_pattern_destroy(gold);
  Save(c, dir + "/316.png");
}

}  // namespace

// 314 and 313 are the confirm button, plain and lit; 312 and 311 are the cancel button, plain and
// lit.
void DrawMessageBox(const std::string& dir) {
  Background(dir);
  DialogButton(dir, 314, "确定", true, false);
  DialogButton(dir, 313, "确定", true, true);
  DialogButton(dir, 312, "取消", false, false);
  DialogButton(dir, 311, "取消", false, true);
  CloseCross(dir);
}

}  // namespace art
