// Drawing helpers of the artwork program: one palette, metal gradients, grain,
// bevels and gilded text, so that every image shares one look.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace art {

struct Color {
  double r, g, b, a;
};

// 0xRRGGBB with an alpha from 0 to 1.
Color Hex(uint32_t rgb, double a = 1.0);
void SetColor(cairo_t* cr, Color c);

// The palette of the whole skin.
namespace palette {
inline constexpr uint32_t kGoldLight = 0xF7E6B0;
inline constexpr uint32_t kGold = 0xD9B25F;
inline constexpr uint32_t kGoldDeep = 0x8C6222;
inline constexpr uint32_t kBronzeLight = 0x6B4A2A;
inline constexpr uint32_t kBronze = 0x3E2A19;
inline constexpr uint32_t kBronzeDark = 0x1E150E;
inline constexpr uint32_t kNight = 0x0E0B09;
inline constexpr uint32_t kParchment = 0xE8D6AE;
inline constexpr uint32_t kEmber = 0xB8321E;
}  // namespace palette

// Pixels per drawing unit of every canvas: 1 for the skin as the layouts
// measure it, 2 for the set that screens at scale 2 use. Drawing code works in
// units either way.
void SetPixelScale(int scale);
int PixelScale();

// A fresh transparent ARGB32 surface of width x height units and its context.
struct Canvas {
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  cairo_surface_t* surface;
  cairo_t* cr;
  int width, height;
};

// Writes the canvas as a PNG, at scale 2 with "@2x" before the extension;
// aborts the program when the size is not the expected one.
void Save(Canvas& canvas, const std::string& path);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// Polished gold running from y0 to y1 (light band, body, dark band, reflected light).
cairo_pattern_t* GoldGradient(double y0, double y1);
// Bronze plate, brighter or darker by `lift` (-1..1).
cairo_pattern_t* BronzeGradient(double y0, double y1, double lift = 0.0);

// Adds a deterministic grain to the opaque pixels of a rectangle given in
// units (strength 0..1).
void Grain(Canvas& canvas, int x, int y, int w, int h, double strength, uint32_t seed);

// A gilded frame: dark outer line, gold body of `width`, dark inner line.
void GildedFrame(cairo_t* cr, double x, double y, double w, double h, double radius, double width);

enum class Align { kLeft, kCenter, kRight };

struct TextStyle {
  std::string family = "WenQuanYi Micro Hei";
  double pixel_size = 12;
  bool bold = false;
  double letter_spacing = 0;  // pixels
  Align align = Align::kCenter;
};

// Pixel width and height of a text in a style.
void MeasureText(cairo_t* cr, const std::string& text, const TextStyle& style, double* width, double* height);

// Text centred vertically in the box, filled with `fill` (a pattern or nullptr for
// `color`), with a dark shadow one pixel below when shadow_alpha > 0.
void DrawText(cairo_t* cr, const std::string& text, const TextStyle& style, double x, double y, double w, double h,
              cairo_pattern_t* fill, Color color, double shadow_alpha = 0.7);

}  // namespace art
