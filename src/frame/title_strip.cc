/*
 * Draws the frame's title strip from three tiled images and, when a server name is given, adds
 * that name in brackets after the left piece. LoadTitleStripImages loads the images, which are
 * then passed in on each draw.
 */
#include "frame/title_strip.h"

#include <algorithm>
#include <cstdint>

#include "frame/title_buttons.h"
#include "skin/text.h"

namespace qiv {
namespace {

constexpr int kLeftImageId = 203;
constexpr int kMiddleImageId = 172;
constexpr int kRightImageId = 206;
constexpr std::uint32_t kServerNameArgb = 0xFFFFF3CD;
constexpr const char* kServerNameFont = "微软雅黑";
constexpr double kServerNameSize = 14;
constexpr double kServerNameTop = 4;

// Fills the rectangle with the image as a texture whose origin sits at the
// rectangle's left edge.
void FillWith(const Cairo::RefPtr<Cairo::Context>& cr, const SkinImage& image, int x, int width) {
  // Save and restore keep the caller's source and path unchanged. The pattern is taken at the
  // target's scale and repeats, shifted so its first tile starts at x, and the fill is only as
  // tall as the image.
  if (width <= 0) return;
  cr->save();
  auto pattern = Cairo::SurfacePattern::create(image.surface(TargetScale(cr)));
  pattern->set_extend(Cairo::EXTEND_REPEAT);
  pattern->set_matrix(Cairo::translation_matrix(-x, 0));
  cr->set_source(pattern);
  cr->rectangle(x, 0, width, image.height());
  cr->fill();
  cr->restore();
}

}  // namespace

TitleStripImages LoadTitleStripImages() {
  return {LoadPngImage(kLeftImageId), LoadPngImage(kMiddleImageId), LoadPngImage(kRightImageId)};
}

void DrawTitleStrip(const Cairo::RefPtr<Cairo::Context>& cr, const TitleStripImages& images, int width,
                    const std::string& server_name) {
  if (!images.complete()) return;
  const int left_w = images.left.width();
  const int right_w = images.right.width();
  FillWith(cr, images.left, 0, left_w);
  // The middle tile spans whatever the two end pieces leave. A window narrower than both ends
  // together gets no middle, and the right piece overlaps the left.
  FillWith(cr, images.middle, left_w, width - right_w - left_w);
  FillWith(cr, images.right, width - right_w, right_w);
  if (server_name.empty()) return;
  TextFormat format;
  format.family = ResolveFontFamily(kServerNameFont);
  format.pixel_size = kServerNameSize;
  format.trimming = TextTrimming::kNone;
  format.wrap = false;
  format.argb = kServerNameArgb;
  // The text box starts 5 pixels right of the left piece and runs to the right edge. It is 26
  // pixels tall, below its 4 pixel top.
  const double left = left_w + kServerNameGap;
  DrawSkinText(cr, "[ " + server_name + " ]", format, left, kServerNameTop, std::max(0.0, width - left),
               kTitleStripHeight - kServerNameTop);
}

}  // namespace qiv
