// The login window's artwork 319 (per-pixel alpha) and the login form's round
// minimise (320-322) and close (323-325) buttons.
//
// Layout in window pixels, fixed by the login window and its form: the form
// covers (240, 60)-(1290, 654); its web page shows at (240, 120)-(1128, 654);
// the round buttons sit at (1125, 86) and (1147, 58).
#include <cmath>

#include "images.h"
#include "paint.h"

namespace art {
namespace {

// The canvas is the whole login window. The frame runs from (196, 30) to (1320, 698) and reaches
// left of the form, so the banner can overlap it. The page rectangle ends at 240 + 888 = 1128 and
// 120 + 534 = 654.
constexpr int kWidth = 1351, kHeight = 747;
constexpr double kFrameX = 196, kFrameY = 30, kFrameW = 1124, kFrameH = 668;
constexpr double kPageX = 240, kPageY = 120, kPageW = 888, kPageH = 534;

// A tight dark rim rather than a wide soft shadow: without a compositor every
// pixel that is not fully transparent shows, so a wide shadow would be a black band.
void DarkRim(cairo_t* cr, double x, double y, double w, double h, double spread) {
  // Draws the rings from the outermost inwards. Each is i units larger than the box and one unit
  // lower, all at 30 % black, so the layers stack. With spread 2 the outer ring gets alpha 0.3 and
  // the next 1 - 0.7 * 0.7 = 0.51. A radius of 12 + i keeps the corners concentric with a box
  // corner of 12.
  for (int i = static_cast<int>(spread); i > 0; --i) {
    RoundedRect(cr, x - i, y - i + 1, w + 2 * i, h + 2 * i, 12 + i);
    SetColor(cr, Hex(0x000000, 0.3));
    cairo_fill(cr);
  }
}

// A square stood on its point, with half-diagonal r. The gold spans exactly its height, and
// fill_preserve keeps the path for the dark outline.
void Diamond(cairo_t* cr, double cx, double cy, double r) {
  cairo_move_to(cr, cx, cy - r);
  cairo_line_to(cr, cx + r, cy);
  cairo_line_to(cr, cx, cy + r);
  cairo_line_to(cr, cx - r, cy);
  cairo_close_path(cr);
  cairo_pattern_t* gold = GoldGradient(cy - r, cy + r);
  cairo_set_source(cr, gold);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(gold);
  SetColor(cr, Hex(0x000000, 0.7));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Painting order matters: rim, bronze body, header glow, grain, then the gilt lines and diamonds.
// The gold is drawn after the grain, so it stays smooth.
void MainPanel(Canvas& c) {
  cairo_t* cr = c.cr;
  DarkRim(cr, kFrameX, kFrameY, kFrameW, kFrameH, 2);
  // Bronze body of the whole frame.
  RoundedRect(cr, kFrameX, kFrameY, kFrameW, kFrameH, 12);
  cairo_pattern_t* body = cairo_pattern_create_linear(0, kFrameY, 0, kFrameY + kFrameH);
  cairo_pattern_add_color_stop_rgb(body, 0, 0.20, 0.14, 0.09);
  cairo_pattern_add_color_stop_rgb(body, 0.15, 0.12, 0.085, 0.06);
  cairo_pattern_add_color_stop_rgb(body, 1, 0.06, 0.045, 0.035);
  cairo_set_source(cr, body);
  cairo_fill(cr);
  cairo_pattern_destroy(body);
  // Embers of light in the header.
  cairo_pattern_t* glow = cairo_pattern_create_radial(520, 70, 10, 520, 70, 520);
  cairo_pattern_add_color_stop_rgba(glow, 0, 0.75, 0.42, 0.15, 0.28);
  cairo_pattern_add_color_stop_rgba(glow, 1, 0.75, 0.42, 0.15, 0);
  RoundedRect(cr, kFrameX, kFrameY, kFrameW, kFrameH, 12);
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
  Grain(c, static_cast<int>(kFrameX), static_cast<int>(kFrameY), static_cast<int>(kFrameW), static_cast<int>(kFrameH),
        0.12, 319);
  GildedFrame(cr, kFrameX + 3, kFrameY + 3, kFrameW - 6, kFrameH - 6, 10, 5);
  GildedFrame(cr, kFrameX + 11.5, kFrameY + 11.5, kFrameW - 23, kFrameH - 23, 5, 1);
  // Large diamonds cover the four corners of the outer band. Two smaller ones mark the top and
  // bottom edges 20 units right of centre, at x = 196 + 562 + 20 = 778.
  for (double x : {kFrameX + 3, kFrameX + kFrameW - 3}) {
    for (double y : {kFrameY + 3, kFrameY + kFrameH - 3}) Diamond(cr, x, y, 9);
  }
  Diamond(cr, kFrameX + kFrameW / 2 + 20, kFrameY + 3, 7);
  Diamond(cr, kFrameX + kFrameW / 2 + 20, kFrameY + kFrameH - 3, 7);
}

void Header(cairo_t* cr) {
  TextStyle title{.family = "DejaVu Serif", .pixel_size = 40, .bold = true, .letter_spacing = 8, .align = Align::kLeft};
  cairo_pattern_t* gold = GoldGradient(58, 102);
  DrawText(cr, "VAELOR", title, 262, 48, 400, 60, gold, {}, 0.9);
  cairo_pattern_destroy(gold);
  TextStyle sub{.pixel_size = 16, .letter_spacing = 2, .align = Align::kLeft};
  DrawText(cr, "《Vaelor》登录器 · 踏上传奇征途", sub, 520, 56, 420, 60, nullptr, Hex(0xD8C196), 0.9);
  // A rule that leads the eye from the title to the buttons.
  cairo_pattern_t* rule = cairo_pattern_create_linear(520, 0, 1100, 0);
  cairo_pattern_add_color_stop_rgba(rule, 0, 0.85, 0.7, 0.37, 0.9);
  cairo_pattern_add_color_stop_rgba(rule, 1, 0.85, 0.7, 0.37, 0);
  cairo_rectangle(cr, 520, 98, 580, 1);
  cairo_set_source(cr, rule);
  cairo_fill(cr);
  cairo_pattern_destroy(rule);
}

// Painted over the frame body: first a 4-unit black border, then the page fill. The fill's radial
// centre (684, 387) is the page centre, 240 + 888 / 2 and 120 + 534 / 2.
void PageWell(cairo_t* cr) {
  // The page sits in a sunken well with a thin gilt edge just outside it.
  cairo_rectangle(cr, kPageX - 4, kPageY - 4, kPageW + 8, kPageH + 8);
  SetColor(cr, Hex(0x000000, 0.85));
  cairo_fill(cr);
  cairo_pattern_t* well = cairo_pattern_create_radial(684, 387, 20, 684, 387, 520);
  cairo_pattern_add_color_stop_rgb(well, 0, 0.13, 0.10, 0.08);
  cairo_pattern_add_color_stop_rgb(well, 1, 0.04, 0.03, 0.025);
  cairo_rectangle(cr, kPageX, kPageY, kPageW, kPageH);
  cairo_set_source(cr, well);
  cairo_fill(cr);
  cairo_pattern_destroy(well);
  GildedFrame(cr, kPageX - 2.5, kPageY - 2.5, kPageW + 5, kPageH + 5, 0, 1.5);
  // The loading notice, shown until the page arrives.
  const double cx = kPageX + kPageW / 2, cy = kPageY + kPageH / 2 - 30;
  // Twelve dots sit every 30 degrees on a radius of 22. Their alpha rises from 0.25 to 1.0 at i =
  // 11, so the ring reads as a spinner with a fading tail.
  for (int i = 0; i < 12; ++i) {
    const double angle = i * M_PI / 6;
    cairo_arc(cr, cx + 22 * std::cos(angle), cy + 22 * std::sin(angle), 3.2, 0, 2 * M_PI);
    SetColor(cr, Hex(palette::kGold, 0.25 + 0.75 * i / 11.0));
    cairo_fill(cr);
  }
  TextStyle notice{.pixel_size = 18, .letter_spacing = 2};
  DrawText(cr, "正在连接登录服务器，请稍候……", notice, kPageX, cy + 36, kPageW, 30, nullptr, Hex(0xE3CFA3), 0.9);
  TextStyle hint{.pixel_size = 13};
  DrawText(cr, "首次启动可能需要数秒钟", hint, kPageX, cy + 66, kPageW, 24, nullptr, Hex(0x9C8660), 0.8);
}

// A bronze plate from (1140, 132) to (1300, 650), darkened by a lift of -0.35, holding a medallion
// and a vertical motto.
void SideColumn(cairo_t* cr) {
  const double x = 1140, y = 132, w = 160, h = 518;
  RoundedRect(cr, x, y, w, h, 6);
  cairo_pattern_t* plate = BronzeGradient(y, y + h, -0.35);
  cairo_set_source(cr, plate);
  cairo_fill(cr);
  cairo_pattern_destroy(plate);
  GildedFrame(cr, x + 0.5, y + 0.5, w - 1, h - 1, 6, 1.5);
  // Medallion with crossed blades.
  const double cx = x + w / 2, cy = y + 110;
  cairo_arc(cr, cx, cy, 52, 0, 2 * M_PI);
  SetColor(cr, Hex(0x120C08));
  cairo_fill(cr);
  GildedFrame(cr, cx - 52, cy - 52, 104, 104, 52, 4);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  // Each blade is drawn translated to the medallion centre and rotated by plus or minus 45
  // degrees. The blade, crossguard and grip are three subpaths filled at once. The gradient's
  // space is fixed when it is set as the source, so its span from -38 to 34 runs along the rotated
  // blade.
  for (int side : {-1, 1}) {
    cairo_save(cr);
    cairo_rotate(cr, side * M_PI / 4);
    cairo_move_to(cr, 0, -38);
    cairo_line_to(cr, 4, -30);
    cairo_line_to(cr, 4, 18);
    cairo_line_to(cr, -4, 18);
    cairo_line_to(cr, -4, -30);
    cairo_close_path(cr);
    cairo_rectangle(cr, -11, 18, 22, 4);
    cairo_rectangle(cr, -2.5, 22, 5, 12);
    cairo_pattern_t* steel = GoldGradient(-38, 34);
    cairo_set_source(cr, steel);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(steel);
    SetColor(cr, Hex(0x000000, 0.8));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  cairo_restore(cr);
  DrawCrest(cr, cx, cy, 34);
  // A motto set vertically, one character per line.
  const char* motto[] = {"荣", "耀", "与", "征", "途"};
  TextStyle big{.pixel_size = 30, .bold = true};
  // One gradient serves all five characters, whose boxes run from y + 186 to y + 430, so the gold
  // shifts down the column instead of repeating.
  cairo_pattern_t* gold = GoldGradient(y + 190, y + 470);
  for (int i = 0; i < 5; ++i) {
    DrawText(cr, motto[i], big, x, y + 186 + i * 50, w, 44, gold, {}, 0.9);
  }
  cairo_pattern_destroy(gold);
}

void Banner(Canvas& c) {
  cairo_t* cr = c.cr;
  // A hanging banner over the frame's left edge, pointed at its foot.
  const double x = 36, y = 6, w = 176, h = 690;
  // Builds the five-sided outline shrunk by `inset`; a negative inset grows it. The sides stop 70
  // units above the foot, and the tip rises by 1.4 times the inset, which keeps nested outlines
  // roughly parallel at the point.
  auto outline = [&](double inset) {
    cairo_new_path(cr);
    cairo_move_to(cr, x + inset, y + inset);
    cairo_line_to(cr, x + w - inset, y + inset);
    cairo_line_to(cr, x + w - inset, y + h - 70);
    cairo_line_to(cr, x + w / 2, y + h - inset * 1.4);
    cairo_line_to(cr, x + inset, y + h - 70);
    cairo_close_path(cr);
  };
  // Layers: a dark edge 1.5 units outside, the velvet, grain on the velvet, a 5-unit gold border
  // at inset 3, and a thin line at inset 12. The border and the thin line share one gradient.
  outline(-1.5);
  SetColor(cr, Hex(0x000000, 0.6));
  cairo_fill(cr);
  outline(0);
  cairo_pattern_t* velvet = cairo_pattern_create_linear(x, 0, x + w, 0);
  cairo_pattern_add_color_stop_rgb(velvet, 0, 0.22, 0.04, 0.03);
  cairo_pattern_add_color_stop_rgb(velvet, 0.5, 0.45, 0.09, 0.06);
  cairo_pattern_add_color_stop_rgb(velvet, 1, 0.20, 0.03, 0.03);
  cairo_set_source(cr, velvet);
  cairo_fill(cr);
  cairo_pattern_destroy(velvet);
  Grain(c, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h), 0.14, 7);
  outline(3);
  cairo_pattern_t* gold = GoldGradient(y, y + h);
  cairo_set_source(cr, gold);
  cairo_set_line_width(cr, 5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr);
  outline(12);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  cairo_pattern_destroy(gold);
  // The banner's rod, wider than the cloth.
  RoundedRect(cr, x - 16, y - 2, w + 32, 12, 6);
  cairo_pattern_t* rod = GoldGradient(y - 2, y + 10);
  cairo_set_source(cr, rod);
  cairo_fill(cr);
  cairo_pattern_destroy(rod);
  for (double end : {x - 18, x + w + 18}) {
    cairo_arc(cr, end, y + 4, 8, 0, 2 * M_PI);
    cairo_pattern_t* knob = GoldGradient(y - 4, y + 12);
    cairo_set_source(cr, knob);
    cairo_fill(cr);
    cairo_pattern_destroy(knob);
  }
  DrawCrest(cr, x + w / 2, y + 130, 130);
  // The name runs down the banner.
  cairo_save(cr);
  // Rotating 90 degrees about (124, 426) makes the name read downwards; its 400 x 60 box is
  // centred on that point.
  cairo_translate(cr, x + w / 2, y + 420);
  cairo_rotate(cr, M_PI / 2);
  TextStyle name{.family = "DejaVu Serif", .pixel_size = 46, .bold = true, .letter_spacing = 10};
  cairo_pattern_t* letters = GoldGradient(-24, 24);
  DrawText(cr, "VAELOR", name, -200, -30, 400, 60, letters, {}, 0.9);
  cairo_pattern_destroy(letters);
  cairo_restore(cr);
  Diamond(cr, x + w / 2, y + h - 50, 10);
}

void Footer(cairo_t* cr) {
  TextStyle advice{.pixel_size = 12};
  DrawText(cr,
           "抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。适度游戏益脑，沉迷游戏伤身。"
           "合理安排时间，享受健康生活。",
           advice, kPageX, 660, 1060, 26, nullptr, Hex(0x9C8660), 0.8);
}

// Writes image 319 in layers. MainPanel goes first because the others paint over its body, and
// Banner goes last so its cloth and rod cover the frame's left edge.
void Background(const std::string& dir) {
  Canvas c(kWidth, kHeight);
  MainPanel(c);
  Header(c.cr);
  PageWell(c.cr);
  SideColumn(c.cr);
  Footer(c.cr);
  Banner(c);
  Save(c, dir + "/319.png");
}

enum class Look { kNormal, kHover, kPressed };

// Layers a shadow disc one unit larger and one unit lower, a gold ring, a face inset by 4 units
// (close) or 3.5 units (minimise), and a glyph. The canvas must hold the shadow: for the close
// button cy = 22, and the shadow reaches 22 + 1 + 20 = 43 of the 44 rows.
void RoundButton(const std::string& dir, int id, int w, int h, double radius, bool close, Look look) {
  Canvas c(w, h);
  cairo_t* cr = c.cr;
  const double cx = w / 2.0, cy = h / 2.0;
  cairo_arc(cr, cx, cy + 1, radius + 1, 0, 2 * M_PI);
  SetColor(cr, Hex(0x000000, 0.6));
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_pattern_t* ring = GoldGradient(cy - radius, cy + radius);
  cairo_set_source(cr, ring);
  cairo_fill(cr);
  cairo_pattern_destroy(ring);
  const double inner = radius - (close ? 4 : 3.5);
  cairo_arc(cr, cx, cy, inner, 0, 2 * M_PI);
  cairo_pattern_t* face = cairo_pattern_create_radial(cx, cy - inner * 0.5, 1, cx, cy, inner);
  // Hover scales the face colours by 1.45 and pressed scales them by 0.6. The minimise button's
  // centre red of 0.42 becomes 0.609 or 0.252.
  const double k = look == Look::kHover ? 1.45 : look == Look::kPressed ? 0.6 : 1.0;
  if (close) {
    cairo_pattern_add_color_stop_rgb(face, 0, 0.70 * k, 0.20 * k, 0.12 * k);
    cairo_pattern_add_color_stop_rgb(face, 1, 0.30 * k, 0.05 * k, 0.03 * k);
  } else {
    cairo_pattern_add_color_stop_rgb(face, 0, 0.42 * k, 0.30 * k, 0.18 * k);
    cairo_pattern_add_color_stop_rgb(face, 1, 0.14 * k, 0.10 * k, 0.06 * k);
  }
  cairo_set_source(cr, face);
  cairo_fill(cr);
  cairo_pattern_destroy(face);
  if (look == Look::kHover) {
    cairo_arc(cr, cx, cy, inner - 1, 0, 2 * M_PI);
    SetColor(cr, Hex(0xFFE7A8, 0.6));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
  }
  // Pressed moves the glyph one unit right and down. The glyph's half size is 45 % of the face
  // radius: 15 * 0.45 = 6.75 for the close cross.
  const double d = look == Look::kPressed ? 1 : 0;
  const double g = inner * 0.45;
  if (close) {
    cairo_move_to(cr, cx - g + d, cy - g + d);
    cairo_line_to(cr, cx + g + d, cy + g + d);
    cairo_move_to(cr, cx + g + d, cy - g + d);
    cairo_line_to(cr, cx - g + d, cy + g + d);
  } else {
    cairo_move_to(cr, cx - g + d, cy + d);
    cairo_line_to(cr, cx + g + d, cy + d);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Stroking clears the path, so a copy is appended to draw the glyph twice: a 5-unit dark outline
  // under a 2.6-unit light core.
  cairo_path_t* path = cairo_copy_path(cr);
  SetColor(cr, Hex(0x000000, 0.7));
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  cairo_append_path(cr, path);
  cairo_path_destroy(path);
  SetColor(cr, look == Look::kPressed ? Hex(0xBFA474) : Hex(0xFFF1CC));
  cairo_set_line_width(cr, 2.6);
  cairo_stroke(cr);
  Save(c, dir + "/" + std::to_string(id) + ".png");
}

}  // namespace

// i picks normal, hover and pressed, giving 320-322 for the 34 x 35 minimise button and 323-325
// for the 42 x 44 close button.
void DrawLogin(const std::string& dir) {
  Background(dir);
  const Look looks[3] = {Look::kNormal, Look::kHover, Look::kPressed};
  for (int i = 0; i < 3; ++i) {
    RoundButton(dir, 320 + i, 34, 35, 15, false, looks[i]);
    RoundButton(dir, 323 + i, 42, 44, 19, true, looks[i]);
  }
}

}  // namespace art
