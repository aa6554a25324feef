// The one way the skin draws text: a font from a family, a pixel size and a
// style; horizontal alignment and trimming; a solid ARGB colour; a layout
// rectangle that the text never leaves.
#pragma once

#include <cairomm/context.h>

#include <cstdint>
#include <string>

namespace qiv {

enum class FontStyle { kRegular, kBold, kItalic, kBoldItalic };
enum class TextAlign { kNear, kCenter, kFar };
// Where text that does not fit is cut: nowhere (clipped), after the last
// character that fits, or at the last word boundary; the last two end in "…".
enum class TextTrimming { kNone, kEllipsisCharacter, kEllipsisWord };

struct TextFormat {
  std::string family;
  double pixel_size = 12;
  FontStyle style = FontStyle::kRegular;
  TextAlign align = TextAlign::kNear;
  TextTrimming trimming = TextTrimming::kEllipsisCharacter;
  bool wrap = true;  // lines wrap within the rectangle's width
  uint32_t argb = 0xFF000000;
};

// The family itself when it is installed, otherwise the generic "sans-serif".
std::string ResolveFontFamily(const std::string& family);

// Draws the text into the rectangle, top-aligned.
void DrawSkinText(const Cairo::RefPtr<Cairo::Context>& cr, const std::string& text, const TextFormat& format,
                  double left, double top, double width, double height);

// The lines the text takes in the rectangle, and whether it was cut; for tests
// and layout checks.
struct TextFit {
  int lines = 0;
  bool ellipsized = false;
};
TextFit MeasureSkinText(const std::string& text, const TextFormat& format, double width, double height);

}  // namespace qiv
