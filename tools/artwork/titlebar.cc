// The frame's title strip (172, 203, 206) and its nine button triples.
#include <cmath>

#include "images.h"
#include "paint.h"

namespace art {
namespace {

constexpr int kStripHeight = 30;

// The strip's common backdrop: gilt hairline on top, bronze body, gilt and black below.
void PaintStrip(cairo_t* cr, int width, double lift) {
  // The gradient runs only vertically over the strip height, so every column is identical at any
  // width; TitleStripTile relies on this to cut a one-pixel tile.
  cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, kStripHeight);
  Color top = Hex(0x3A2A1B), bottom = Hex(0x17110C);
  // A negative lift swaps in darker top and bottom colours; ButtonBackdrop passes -1 for its base
  // layer, and zero or above keeps the lighter pair.
  if (lift < 0) {
    top = Hex(0x21180F);
    bottom = Hex(0x0C0907);
  }
  cairo_pattern_add_color_stop_rgb(body, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(body, 1, bottom.r, bottom.g, bottom.b);
  cairo_rectangle(cr, 0, 0, width, kStripHeight);
  cairo_set_source(cr, body);
  cairo_fill(cr);
  cairo_pattern_destroy(body);
  // Each call fills one full-width, one-pixel row at y, giving two hairlines along the top and
  // three along the bottom of the 30 rows.
  auto line = [&](int y, uint32_t rgb, double a) {
    cairo_rectangle(cr, 0, y, width, 1);
    SetColor(cr, Hex(rgb, a));
    cairo_fill(cr);
  };
  line(0, 0x8C6A32, 1);
  line(1, 0x4A3622, 1);
  line(27, 0x5A4124, 1);
  line(28, 0xB08A45, 1);
  line(29, 0x060403, 1);
}

void TitleStripTile(const std::string& dir) {
  // A single column of the plain strip is enough, since PaintStrip varies only with y; it can then
  // be repeated across any width.
  Canvas c(1, kStripHeight);
  PaintStrip(c.cr, 1, 0);
  Save(c, dir + "/172.png");
}

// A small gilded crest: a shield with a V, used in the caption and the icons.
void Crest(cairo_t* cr, double cx, double cy, double size) {
  // The shield is 0.78 times as wide as it is tall, centred on (cx, cy); for example, size 20
  // gives w 15.6, so x = cx - 7.8.
  const double w = size * 0.78, h = size;
  const double x = cx - w / 2, y = cy - h / 2;
  // Builds the outline shrunk by inset on every side: a flat top, straight sides down to 48% of
  // the height, then two curves meeting at the bottom centre.
  auto shield = [&](double inset) {
    cairo_new_path(cr);
    cairo_move_to(cr, x + inset, y + inset);
    cairo_line_to(cr, x + w - inset, y + inset);
    cairo_line_to(cr, x + w - inset, y + h * 0.48);
    cairo_curve_to(cr, x + w - inset, y + h * 0.78, cx + w * 0.12, y + h * 0.9, cx, y + h - inset);
    cairo_curve_to(cr, cx - w * 0.12, y + h * 0.9, x + inset, y + h * 0.78, x + inset, y + h * 0.48);
    cairo_close_path(cr);
  };
  // The whole shield is filled with gold, then a copy inset by 9% of size is filled with red over
  // it, leaving a gold rim; size 20 gives a rim of 1.8 pixels.
  shield(0);
  // gold stays alive until after the V is stroked, so the rim and the letter share one gradient
  // spanning the shield's height.
  cairo_pattern_t* gold = GoldGradient(y, y + h);
  cairo_set_source(cr, gold);
  cairo_fill(cr);
  shield(size * 0.09);
  cairo_pattern_t* field = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgb(field, 0, 0.55, 0.12, 0.08);
  cairo_pattern_add_color_stop_rgb(field, 1, 0.22, 0.04, 0.03);
  cairo_set_source(cr, field);
  cairo_fill(cr);
  cairo_pattern_destroy(field);
  // The V of Vaelor.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - w * 0.27, y + h * 0.22);
  cairo_line_to(cr, cx, y + h * 0.74);
  cairo_line_to(cr, cx + w * 0.27, y + h * 0.22);
  // The stroke scales with size but never drops below 1.2 pixels, so small crests keep a visible
  // letter; size 20 gives 2.2.
  cairo_set_line_width(cr, std::max(1.2, size * 0.11));
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_source(cr, gold);
  cairo_stroke(cr);
  cairo_pattern_destroy(gold);
}

void TitleCaption(const std::string& dir) {
  Canvas c(203, kStripHeight);
  PaintStrip(c.cr, 203, 0);
  // Crest, then the game's name in gilded capitals, then a fading rule towards the tile.
  Crest(c.cr, 17, 14.5, 20);
  TextStyle title{
      .family = "DejaVu Serif", .pixel_size = 17, .bold = true, .letter_spacing = 2.5, .align = Align::kLeft};
  cairo_pattern_t* gold = GoldGradient(7, 23);
  DrawText(c.cr, "VAELOR", title, 33, 2, 100, 26, gold, {}, 0.9);
  cairo_pattern_destroy(gold);
  TextStyle sub{.pixel_size = 11, .align = Align::kLeft};
  DrawText(c.cr, "登录器", sub, 137, 3, 40, 26, nullptr, Hex(0xC9AE78), 0.8);
  // Diamond divider before the server name.
  cairo_t* cr = c.cr;
  // A diamond 8 pixels wide and 8 tall, centred at (193, 15); its own gradient spans just its
  // height, from y 11 to 19.
  cairo_move_to(cr, 189, 15);
  cairo_line_to(cr, 193, 11);
  cairo_line_to(cr, 197, 15);
  cairo_line_to(cr, 193, 19);
  cairo_close_path(cr);
  cairo_pattern_t* g2 = GoldGradient(11, 19);
  cairo_set_source(cr, g2);
  cairo_fill(cr);
  cairo_pattern_destroy(g2);
  Save(c, dir + "/203.png");
}

// The fullscreen button's last pixels lie over the backdrop's left edge.
constexpr int kFullscreenOverlap = 4;

void ButtonBackdrop(const std::string& dir) {
  Canvas c(91, kStripHeight);
  cairo_t* cr = c.cr;
  // The darker strip (lift -1) is the base; the lighter strip is then blended over it through a
  // mask.
  PaintStrip(cr, 91, -1);
  // The lighter strip fades into the darker backdrop over its first pixels,
  // without a line: the fullscreen label ends right beside this edge.
  cairo_push_group(cr);
  // The lighter strip goes into a group so it can serve as a source painted through the fade mask,
  // instead of being drawn directly.
  PaintStrip(cr, 91, 0);
  cairo_pop_group_to_source(cr);
  // The mask is opaque at x 0 and transparent at x 10, and the gradient pads beyond that, so from
  // x 10 onward only the darker base shows.
  cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 10, 0);
  cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
  cairo_mask(cr, fade);
  cairo_pattern_destroy(fade);
  // Engraved separators between minimise, maximise and close (buttons at 5, 34, 63).
  for (int x : {32, 61}) {
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, 4, 0, 26);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(fade, 0.5, 0, 0, 0, 0.9);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
    cairo_rectangle(cr, x, 4, 1, 22);
    cairo_set_source(cr, fade);
    cairo_fill(cr);
    cairo_pattern_destroy(fade);
    fade = cairo_pattern_create_linear(0, 4, 0, 26);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0.85, 0.68, 0.37, 0);
    cairo_pattern_add_color_stop_rgba(fade, 0.5, 0.85, 0.68, 0.37, 0.55);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0.85, 0.68, 0.37, 0);
    cairo_rectangle(cr, x + 1, 4, 1, 22);
    cairo_set_source(cr, fade);
    cairo_fill(cr);
    cairo_pattern_destroy(fade);
  }
  Save(c, dir + "/206.png");
}

// The order kNormal, kHover, kPressed is the order in which ids[0], ids[1] and ids[2] are used by
// the button makers.
enum class Look { kNormal, kHover, kPressed };

// The plate behind a button in its hover and pressed looks; nothing when normal.
void Plate(cairo_t* cr, double w, double h, Look look, bool danger) {
  // A normal button leaves its canvas transparent, so the backdrop behind it shows through.
  if (look == Look::kNormal) return;
  // The 1.5 inset puts the one-pixel outline on whole pixels; for example, w 26 gives a plate from
  // x 1.5 to 24.5.
  const double x = 1.5, y = 1.5, pw = w - 3, ph = h - 3;
  RoundedRect(cr, x, y, pw, ph, 3.5);
  if (look == Look::kHover) {
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, y, 0, y + ph);
    // danger selects the red fills; WindowButton sets it only for the close glyph, and LabelButton
    // always passes false.
    if (danger) {
      cairo_pattern_add_color_stop_rgb(fill, 0, 0.78, 0.26, 0.16);
      cairo_pattern_add_color_stop_rgb(fill, 1, 0.40, 0.08, 0.04);
    } else {
      cairo_pattern_add_color_stop_rgb(fill, 0, 0.49, 0.35, 0.19);
      cairo_pattern_add_color_stop_rgb(fill, 1, 0.20, 0.13, 0.07);
    }
    cairo_set_source(cr, fill);
    // fill_preserve keeps the rounded path, so the same outline is then stroked.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_pattern_t* gold = GoldGradient(y, y + ph);
    cairo_set_source(cr, gold);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_pattern_destroy(gold);
  } else {
    SetColor(cr, danger ? Hex(0x3A0A05) : Hex(0x0B0806));
    cairo_fill_preserve(cr);
    SetColor(cr, Hex(0x8C6A32, 0.9));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Inner shadow along the top edge: the plate is pushed in.
    RoundedRect(cr, x + 1, y + 1, pw - 2, 3, 2);
    SetColor(cr, Hex(0x000000, 0.6));
    cairo_fill(cr);
  }
}

// Returns a new pattern that the caller must destroy: a pale gradient for hover, a flat muted gold
// for pressed, and otherwise the gold gradient from y0 to y1.
cairo_pattern_t* GlyphSource(Look look, double y0, double y1) {
  if (look == Look::kHover) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.98, 0.90);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.98, 0.86, 0.58);
    return p;
  }
  if (look == Look::kPressed) return cairo_pattern_create_rgb(0.78, 0.64, 0.38);
  return GoldGradient(y0, y1);
}

// Strokes the current path as a glyph: dark halo first, then the metal.
void StrokeGlyph(cairo_t* cr, Look look, double y0, double y1, double width) {
  // The path is copied first because cairo_stroke clears it; it is appended again so the narrower
  // metal stroke follows the same path over the halo.
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColor(cr, Hex(0x000000, 0.75));
  // The halo is 2 pixels wider than the metal, so one dark pixel shows on each side of it.
  cairo_set_line_width(cr, width + 2);
  cairo_stroke(cr);
  cairo_append_path(cr, path);
  cairo_path_destroy(path);
  cairo_pattern_t* metal = GlyphSource(look, y0, y1);
  cairo_set_source(cr, metal);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  cairo_pattern_destroy(metal);
}

enum class Glyph { kClose, kMinimise, kMaximise, kRestore };

void WindowButton(const std::string& dir, Glyph glyph, const int (&ids)[3]) {
  const Look looks[3] = {Look::kNormal, Look::kHover, Look::kPressed};
  for (int i = 0; i < 3; ++i) {
    Canvas c(26, 24);
    cairo_t* cr = c.cr;
    Plate(cr, 26, 24, looks[i], glyph == Glyph::kClose);
    // The shift happens after the plate is drawn, so in the pressed look only the glyph moves one
    // pixel right and down while the plate stays put.
    const double d = looks[i] == Look::kPressed ? 1 : 0;
    cairo_translate(cr, d, d);
    switch (glyph) {
      case Glyph::kClose:
        cairo_move_to(cr, 8.5, 7.5);
        cairo_line_to(cr, 17.5, 16.5);
        cairo_move_to(cr, 17.5, 7.5);
        cairo_line_to(cr, 8.5, 16.5);
        StrokeGlyph(cr, looks[i], 7, 17, 1.9);
        break;
      case Glyph::kMinimise:
        cairo_move_to(cr, 8, 15.5);
        cairo_line_to(cr, 18, 15.5);
        StrokeGlyph(cr, looks[i], 14, 17, 2);
        break;
      case Glyph::kMaximise:
        cairo_rectangle(cr, 8.5, 7.5, 9, 9);
        // A second line one pixel below the box's top edge makes the maximise glyph's top edge
        // thicker.
        cairo_move_to(cr, 8.5, 8.5);
        cairo_line_to(cr, 17.5, 8.5);
        StrokeGlyph(cr, looks[i], 7, 17, 1.5);
        break;
      case Glyph::kRestore:
        // The back window is an open polyline along its top and right edges; the front window is a
        // full rectangle drawn over its lower left.
        cairo_move_to(cr, 10.5, 7.5);
        cairo_line_to(cr, 18.5, 7.5);
        cairo_line_to(cr, 18.5, 14.5);
        cairo_rectangle(cr, 7.5, 10.5, 8, 7);
        StrokeGlyph(cr, looks[i], 7, 18, 1.4);
        break;
    }
    Save(c, dir + "/" + std::to_string(ids[i]) + ".png");
  }
}

enum class Icon { kServer, kBossKey, kFullscreen, kRefresh, kClearCache };

// 16 x 16 icon path at (x, y); the caller strokes it.
void IconPath(cairo_t* cr, Icon icon, double x, double y) {
  // Starting a new path keeps anything already on cr out of the icon; every coordinate is an
  // offset from (x, y) inside a 16-unit box.
  cairo_new_path(cr);
  switch (icon) {
    case Icon::kServer:  // a globe
      cairo_arc(cr, x + 8, y + 8, 6.5, 0, 2 * M_PI);
      // A new sub-path keeps the ellipse from being joined to the circle by a line.
      cairo_new_sub_path(cr);
      // The scale applies only between save and restore, so the arc becomes an ellipse 0.45 times
      // as wide, while the lines that follow use unscaled coordinates.
      cairo_save(cr);
      cairo_translate(cr, x + 8, y + 8);
      cairo_scale(cr, 0.45, 1);
      cairo_arc(cr, 0, 0, 6.5, 0, 2 * M_PI);
      cairo_restore(cr);
      cairo_move_to(cr, x + 1.8, y + 8);
      cairo_line_to(cr, x + 14.2, y + 8);
      cairo_move_to(cr, x + 3, y + 4.5);
      cairo_line_to(cr, x + 13, y + 4.5);
      cairo_move_to(cr, x + 3, y + 11.5);
      cairo_line_to(cr, x + 13, y + 11.5);
      break;
    case Icon::kBossKey:  // a key
      cairo_arc(cr, x + 4.5, y + 8, 3.2, 0, 2 * M_PI);
      cairo_move_to(cr, x + 7.7, y + 8);
      cairo_line_to(cr, x + 15, y + 8);
      cairo_move_to(cr, x + 12.5, y + 8);
      cairo_line_to(cr, x + 12.5, y + 11.5);
      cairo_move_to(cr, x + 15, y + 8);
      cairo_line_to(cr, x + 15, y + 11);
      break;
    case Icon::kFullscreen:  // four corner brackets
      for (int sx : {-1, 1}) {
        for (int sy : {-1, 1}) {
          // Each corner sits 6 units from the centre; for example, sx 1 and sy -1 give a corner at
          // (x+14, y+2), arms to (x+14, y+6) and (x+10, y+2), and a tick to (x+11.2, y+4.8).
          const double cx = x + 8 + sx * 6, cy = y + 8 + sy * 6;
          cairo_move_to(cr, cx, cy - sy * 4);
          cairo_line_to(cr, cx, cy);
          cairo_line_to(cr, cx - sx * 4, cy);
          cairo_move_to(cr, cx, cy);
          cairo_line_to(cr, cx - sx * 2.8, cy - sy * 2.8);
        }
      }
      break;
    case Icon::kRefresh:  // a circling arrow
      // The arc runs from -0.35π to 1.45π, leaving a 0.2π gap near the top; the three-point
      // arrowhead is drawn across that gap.
      cairo_arc(cr, x + 8, y + 8.5, 5.5, -M_PI * 0.35, M_PI * 1.45);
      cairo_move_to(cr, x + 10.2, y + 1.8);
      cairo_line_to(cr, x + 13.6, y + 3.8);
      cairo_line_to(cr, x + 11.2, y + 6.8);
      break;
    case Icon::kClearCache:  // a waste bin
      cairo_move_to(cr, x + 2, y + 4);
      cairo_line_to(cr, x + 14, y + 4);
      cairo_move_to(cr, x + 6, y + 4);
      cairo_line_to(cr, x + 6.5, y + 2);
      cairo_line_to(cr, x + 9.5, y + 2);
      cairo_line_to(cr, x + 10, y + 4);
      cairo_move_to(cr, x + 3.5, y + 6);
      cairo_line_to(cr, x + 4.5, y + 14.5);
      cairo_line_to(cr, x + 11.5, y + 14.5);
      cairo_line_to(cr, x + 12.5, y + 6);
      cairo_move_to(cr, x + 6.5, y + 7);
      cairo_line_to(cr, x + 6.8, y + 12.5);
      cairo_move_to(cr, x + 9.5, y + 7);
      cairo_line_to(cr, x + 9.2, y + 12.5);
      break;
  }
}

// A text button; its last covered_right pixels lie under the window buttons'
// backdrop, so its plate and label keep to the pixels left of them.
void LabelButton(const std::string& dir, int width, Icon icon, const std::string& label, const int (&ids)[3],
                 int covered_right = 0) {
  const Look looks[3] = {Look::kNormal, Look::kHover, Look::kPressed};
  // Only the visible pixels are used for the plate and for centring, while the canvas keeps its
  // full width; for the fullscreen button this is 86 - 5 = 81.
  const int visible = width - covered_right;
  for (int i = 0; i < 3; ++i) {
    Canvas c(width, 24);
    cairo_t* cr = c.cr;
    Plate(cr, visible, 24, looks[i], false);
    const double d = looks[i] == Look::kPressed ? 1 : 0;
    cairo_translate(cr, d, d);
    TextStyle style{.pixel_size = 12, .align = Align::kLeft};
    double text_w = 0, text_h = 0;
    MeasureText(cr, label, style, &text_w, &text_h);
    // The content is the 16-unit icon, a 4-pixel gap, then the text; for example, visible 59 with
    // a 27-pixel label gives content 47 and x0 = round(6) = 6.
    const double content = 16 + 4 + text_w;
    const double x0 = std::round((visible - content) / 2);
    // At y 4 the icon's 16-unit box spans rows 4 to 20, the same span passed to StrokeGlyph for
    // its gradient.
    IconPath(cr, icon, x0, 4);
    StrokeGlyph(cr, looks[i], 4, 20, 1.35);
    const Color ink = looks[i] == Look::kHover     ? Hex(0xFFF4D6)
                      : looks[i] == Look::kPressed ? Hex(0xCDB283)
                                                   : Hex(0xE6D2A2);
    // The label starts 20 pixels after x0, past the icon and the gap, in a box 2 pixels wider than
    // the measured text.
    DrawText(cr, label, style, x0 + 20, 0, text_w + 2, 24, nullptr, ink, 0.85);
    Save(c, dir + "/" + std::to_string(ids[i]) + ".png");
  }
}

}  // namespace

void DrawTitleBar(const std::string& dir) {
  // Each call draws on its own canvas and saves its own files into dir.
  TitleStripTile(dir);
  TitleCaption(dir);
  ButtonBackdrop(dir);
  // Each triple lists the file numbers for the normal, hover and pressed looks, in that order.
  WindowButton(dir, Glyph::kClose, {207, 208, 227});
  WindowButton(dir, Glyph::kMinimise, {209, 210, 230});
  WindowButton(dir, Glyph::kMaximise, {220, 213, 228});
  WindowButton(dir, Glyph::kRestore, {221, 217, 229});
  LabelButton(dir, 59, Icon::kServer, "选服", {211, 212, 231});
  LabelButton(dir, 97, Icon::kBossKey, "老板键(F10)", {223, 215, 233});
  // 85 pixels on the strip (the image's 86th is never shown).
  LabelButton(dir, 86, Icon::kFullscreen, "全屏(F11)", {224, 214, 234}, 1 + kFullscreenOverlap);
  LabelButton(dir, 78, Icon::kRefresh, "刷新(F5)", {226, 219, 236});
  LabelButton(dir, 78, Icon::kClearCache, "清除缓存", {252, 253, 261});
}

// Makes Crest, which lives in the unnamed namespace, callable from outside this file.
void DrawCrest(cairo_t* cr, double cx, double cy, double size) { Crest(cr, cx, cy, size); }

}  // namespace art
