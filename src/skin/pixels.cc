/*
 * Converts between packed ARGB32 words and byte channels, and moves colours between premultiplied
 * and straight form. HoverPixel unpremultiplies a word, brightens each colour channel with
 * HoverChannel and premultiplies the result again, so ApplyHoverMatrix only walks the buffer row
 * by row. OverPixel blends two premultiplied words, and OpaqueRects turns an image's
 * non-transparent pixels into rectangles.
 */
#include "skin/pixels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qiv {

uint32_t PackArgb(Argb p) {
  // The casts come before the shifts: a uint8_t alpha would otherwise be promoted to int, and an
  // alpha of 255 shifted by 24 does not fit a signed int.
  return static_cast<uint32_t>(p.a) << 24 | static_cast<uint32_t>(p.r) << 16 | static_cast<uint32_t>(p.g) << 8 | p.b;
}

Argb UnpackArgb(uint32_t w) {
  return {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8),
          static_cast<uint8_t>(w)};
}

Argb Unpremultiply(Argb p) {
  // A fully transparent pixel carries no colour to recover, and this return also keeps the
  // division below from dividing by zero.
  if (p.a == 0) return {0, 0, 0, 0};
  // Adding half of alpha rounds to the nearest value, and min caps channels that exceed alpha at
  // 255; example: a=128, v=64 gives (16320+64)/128 = 128.
  auto channel = [&](uint8_t v) { return static_cast<uint8_t>(std::min(255, (v * 255 + p.a / 2) / p.a)); };
  return {p.a, channel(p.r), channel(p.g), channel(p.b)};
}

Argb Premultiply(Argb p) {
  // Example: a=128, v=128 gives (16384+127)/255 = 64.
  auto channel = [&](uint8_t v) { return static_cast<uint8_t>((v * p.a + 127) / 255); };
  return {p.a, channel(p.r), channel(p.g), channel(p.b)};
}

uint8_t HoverChannel(uint8_t v) {
  // Example: 200 gives 0.784*1.05+0.05 = 0.874 of full scale, so 223; every value from 231 up
  // clamps to 255.
  const double scaled = v / 255.0 * 1.05 + 0.05;
  return static_cast<uint8_t>(std::lround(std::clamp(scaled, 0.0, 1.0) * 255.0));
}

uint32_t HoverPixel(uint32_t premultiplied) {
  const Argb straight = Unpremultiply(UnpackArgb(premultiplied));
  // Transparent pixels stay 0; premultiplying with alpha 0 would zero the brightened channels
  // anyway.
  if (straight.a == 0) return 0;
  return PackArgb(
      Premultiply({straight.a, HoverChannel(straight.r), HoverChannel(straight.g), HoverChannel(straight.b)}));
}

void ApplyHoverMatrix(unsigned char* data, int width, int height, int stride) {
  for (int y = 0; y < height; ++y) {
    // Rows start stride bytes apart, and stride may exceed width*4; the ptrdiff_t cast keeps
    // y*stride from overflowing int.
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) row[x] = HoverPixel(row[x]);
  }
}

uint32_t OverPixel(uint32_t source, uint32_t destination) {
  const Argb s = UnpackArgb(source), d = UnpackArgb(destination);
  // The share of the destination that the source leaves showing: an opaque source gives 0 and
  // returns the source, a transparent zero source returns the destination.
  const int keep = 255 - s.a;
  auto channel = [&](uint8_t sv, uint8_t dv) { return static_cast<uint8_t>(sv + (dv * keep + 127) / 255); };
  return PackArgb({channel(s.a, d.a), channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b)});
}

std::vector<Rect> OpaqueRects(const unsigned char* data, int width, int height, int stride) {
  std::vector<Rect> rects;
  std::vector<Rect> previous_row, row;  // runs of the row above, still open for merging
  for (int y = 0; y < height; ++y) {
    const auto* pixels = reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    row.clear();
    for (int x = 0; x < width;) {
      if ((pixels[x] >> 24) == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < width && (pixels[x] >> 24) != 0) ++x;
      row.push_back({start, y, x - start, 1});
    }
    // Merging is all or nothing: a row whose runs match the open ones in count, x and width
    // extends them all, and any difference closes them all.
    if (row.size() == previous_row.size() &&
        std::equal(row.begin(), row.end(), previous_row.begin(),
                   [](const Rect& a, const Rect& b) { return a.x == b.x && a.width == b.width; })) {
      // The open rectangles keep their first row's y; example: three rows each with one run at
      // x=2, width 3 end as {2, 0, 3, 3}.
      for (auto& open : previous_row) ++open.height;
      continue;
    }
    // On the first row previous_row is empty, so nothing is closed.
    rects.insert(rects.end(), previous_row.begin(), previous_row.end());
    previous_row = row;
  }
  // The rectangles still open after the last row.
  rects.insert(rects.end(), previous_row.begin(), previous_row.end());
  return rects;
}

ButtonLook ChooseButtonLook(bool held_inside, bool mouse_over) {
  if (held_inside) return ButtonLook::kPressed;
  return mouse_over ? ButtonLook::kHover : ButtonLook::kNormal;
}

// Integer arithmetic; example: 500 gives 500, 5000 and 100.
TooltipDelays AutomaticTooltipDelays(int ms) { return {ms, ms * 10, ms / 5}; }

}  // namespace qiv
