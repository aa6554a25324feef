// Pixel arithmetic of the skin on cairo's ARGB32 layout: one 32-bit word per
// pixel, alpha in the top byte, colours premultiplied by alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rect.h"

namespace qiv {

struct Argb {
  uint8_t a, r, g, b;
  friend bool operator==(const Argb&, const Argb&) = default;
};

uint32_t PackArgb(Argb pixel);
Argb UnpackArgb(uint32_t word);

// Straight (unpremultiplied) colour of a premultiplied pixel, and back; rounded.
Argb Unpremultiply(Argb premultiplied);
Argb Premultiply(Argb straight);

// One colour channel through the mouse-over colour matrix: times 1.05 plus 0.05 of
// full scale, clamped to full scale, rounded.
uint8_t HoverChannel(uint8_t straight);

// A premultiplied pixel through the mouse-over colour matrix: red, green and blue
// of the straight colour go through HoverChannel, alpha stays.
uint32_t HoverPixel(uint32_t premultiplied);

// Applies HoverPixel to every pixel of an image buffer.
void ApplyHoverMatrix(unsigned char* data, int width, int height, int stride);

// Porter-Duff "source over destination" of two premultiplied pixels.
uint32_t OverPixel(uint32_t source, uint32_t destination);

// The parts of an image that are not fully transparent (alpha above 0), as
// rectangles: each run of such pixels in a row, with equal runs of consecutive
// rows merged into one rectangle.
std::vector<Rect> OpaqueRects(const unsigned char* data, int width, int height, int stride);

enum class ButtonLook { kNormal, kHover, kPressed };

// The look an image button shows: pressed while the mouse button is held on it
// (even with the mouse-over flag set), else mouse-over, else normal.
ButtonLook ChooseButtonLook(bool held_inside, bool mouse_over);

// The delays that a tooltip's automatic setting derives from one time: the wait
// before it shows, how long it stays, and the wait before another tool's tip.
struct TooltipDelays {
  int initial_ms, autopop_ms, reshow_ms;
  friend bool operator==(const TooltipDelays&, const TooltipDelays&) = default;
};
TooltipDelays AutomaticTooltipDelays(int ms);

}  // namespace qiv
