// Icons 180 (the launcher) and 273 (the notification area) in several sizes,
// the 16 x 16 uninstall icon file, and the busy overlay's images 275-279.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "images.h"
#include "paint.h"

namespace art {
namespace {

// The launcher icon: the crest on a dark bronze tile with a gilt rim.
void LauncherIcon(Canvas& c) {
  cairo_t* cr = c.cr;
  const double s = c.width;
  const double m = std::max(0.5, s / 32);
  RoundedRect(cr, m, m, s - 2 * m, s - 2 * m, s * 0.2);
  cairo_pattern_t* tile = cairo_pattern_create_radial(s / 2, s * 0.35, s * 0.05, s / 2, s / 2, s * 0.75);
  cairo_pattern_add_color_stop_rgb(tile, 0, 0.33, 0.23, 0.14);
  cairo_pattern_add_color_stop_rgb(tile, 1, 0.07, 0.05, 0.035);
  cairo_set_source(cr, tile);
  cairo_fill(cr);
  cairo_pattern_destroy(tile);
  const double rim = std::max(1.0, s / 24);
  RoundedRect(cr, m + rim / 2, m + rim / 2, s - 2 * m - rim, s - 2 * m - rim, s * 0.2 - rim / 2);
  cairo_pattern_t* gold = GoldGradient(0, s);
  cairo_set_source(cr, gold);
  cairo_set_line_width(cr, rim);
  cairo_stroke(cr);
  cairo_pattern_destroy(gold);
  DrawCrest(cr, s / 2, s / 2 + s * 0.02, s * 0.66);
}

// The tray icon: the crest alone, as large as the square allows.
void TrayIcon(Canvas& c) { DrawCrest(c.cr, c.width / 2.0, c.height / 2.0, c.height * 0.94); }

// The uninstall icon: the launcher icon with a red "remove" badge.
void UninstallIcon(Canvas& c) {
  LauncherIcon(c);
  cairo_t* cr = c.cr;
  cairo_arc(cr, 11.5, 11.5, 4.3, 0, 2 * M_PI);
  SetColor(cr, Hex(0xC0301C));
  cairo_fill_preserve(cr);
  SetColor(cr, Hex(0x2A0A05));
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  cairo_move_to(cr, 9.3, 11.5);
  cairo_line_to(cr, 13.7, 11.5);
  SetColor(cr, Hex(0xFFFFFF));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

void Put16(std::vector<unsigned char>& out, unsigned v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<unsigned char>& out, unsigned v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One 16 x 16 image as a 32-bit DIB in an ICO container: 6 + 16 + 40 + 1024 + 64 = 1150 bytes.
void WriteIco(Canvas& c, const std::string& path) {
  cairo_surface_flush(c.surface);
  const unsigned char* data = cairo_image_surface_get_data(c.surface);
  const int stride = cairo_image_surface_get_stride(c.surface);
  std::vector<unsigned char> out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 1);
  out.insert(out.end(), {16, 16, 0, 0});
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 40 + 1024 + 64);
  Put32(out, 22);
  Put32(out, 40);
  Put32(out, 16);
  Put32(out, 32);
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);
  Put32(out, 1024 + 64);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  std::vector<unsigned char> mask;
  for (int y = 15; y >= 0; --y) {  // DIB rows run bottom-up
    unsigned row_mask = 0;
    for (int x = 0; x < 16; ++x) {
      const uint32_t px = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
      const unsigned a = px >> 24;
      auto channel = [&](int shift) {
        const unsigned v = (px >> shift) & 0xFF;
        return static_cast<unsigned char>(a ? (v * 255 + a / 2) / a : 0);  // ICO wants straight alpha
      };
      out.insert(out.end(), {channel(0), channel(8), channel(16), static_cast<unsigned char>(a)});
      if (a == 0) row_mask |= 0x80000000u >> x;
    }
    mask.insert(mask.end(), {static_cast<unsigned char>(row_mask >> 24), static_cast<unsigned char>(row_mask >> 16),
                             static_cast<unsigned char>(row_mask >> 8), static_cast<unsigned char>(row_mask)});
  }
  out.insert(out.end(), mask.begin(), mask.end());
  if (out.size() != 1150) {
    std::fprintf(stderr, "uninstall icon has %zu bytes\n", out.size());
    std::exit(1);
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// Spinner frame: a rounded square of four quadrants, one of them lit.
// Quadrant order: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
void SpinnerFrame(const std::string& path, int lit) {
  Canvas c(23, 23);
  cairo_t* cr = c.cr;
  const double boxes[4][2] = {{1, 1}, {12, 1}, {12, 12}, {1, 12}};
  for (int q = 0; q < 4; ++q) {
    const double x = boxes[q][0], y = boxes[q][1];
    RoundedRect(cr, x, y, 10, 10, 2.5);
    if (q == lit) {
      cairo_pattern_t* gold = GoldGradient(y, y + 10);
      cairo_set_source(cr, gold);
      cairo_fill_preserve(cr);
      cairo_pattern_destroy(gold);
      SetColor(cr, Hex(0xFFF4CF, 0.9));
    } else {
      SetColor(cr, Hex(palette::kBronzeLight, 0.75));
      cairo_fill_preserve(cr);
      SetColor(cr, Hex(palette::kGoldDeep, 0.8));
    }
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  Save(c, path);
}

}  // namespace

void DrawIcons(const std::string& dir) {
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    Canvas c(size, size);
    LauncherIcon(c);
    Save(c, dir + "/180-" + std::to_string(size) + ".png");
  }
  for (int size : {16, 22, 24, 32, 48}) {
    Canvas c(size, size);
    TrayIcon(c);
    Save(c, dir + "/273-" + std::to_string(size) + ".png");
  }
  Canvas uninstall(16, 16);
  UninstallIcon(uninstall);
  WriteIco(uninstall, dir + "/uninstall.ico");
}

void DrawOverlay(const std::string& dir) {
  Canvas dot(1, 1);
  cairo_rectangle(dot.cr, 0, 0, 1, 1);
  cairo_set_source_rgba(dot.cr, 0, 0, 0, 230 / 255.0);
  cairo_set_operator(dot.cr, CAIRO_OPERATOR_SOURCE);
  cairo_fill(dot.cr);
  Save(dot, dir + "/275.png");
  // 276 to 279 light the quadrants clockwise from the bottom right.
  const int lit[4] = {2, 3, 0, 1};
  for (int i = 0; i < 4; ++i) SpinnerFrame(dir + "/" + std::to_string(276 + i) + ".png", lit[i]);
}

}  // namespace art
