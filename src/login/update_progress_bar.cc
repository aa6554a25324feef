/*
 * Draws the download progress as a caption with the whole percent over a rounded gold track;
 * SetProgress turns byte counts into a percent through DownloadPercent and asks for a redraw only
 * when that percent changes.
 */
#include "login/update_progress_bar.h"

#include <cmath>

#include "skin/shapes.h"
#include "skin/text.h"

namespace qiv {
namespace {

// The login artwork's gold and its dark lacquer.
constexpr std::uint32_t kCaptionArgb = 0xFFF1DDA6;
constexpr double kTrackTop = 28;
constexpr double kTrackHeight = 8;

}  // namespace

int DownloadPercent(std::uint64_t bytes, std::uint64_t total) {
  if (total == 0) return 0;
  if (bytes >= total) return 100;
  // Rounds down: 1 byte of 3 gives 33.
  return static_cast<int>(bytes * 100 / total);
}

UpdateProgressBar::UpdateProgressBar() { set_size_request(kWidth, kHeight); }

void UpdateProgressBar::SetProgress(std::uint64_t bytes, std::uint64_t total) {
  const int percent = DownloadPercent(bytes, total);
  // Many byte reports fall in the same percent, so most of them cause no redraw.
  if (percent == percent_) return;
  percent_ = percent;
  queue_draw();
}

std::string UpdateProgressBar::Caption() const { return "正在更新登录器  " + std::to_string(percent_) + "%"; }

bool UpdateProgressBar::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = get_allocated_width();

  TextFormat caption;
  caption.family = ResolveFontFamily("WenQuanYi Micro Hei");
  caption.pixel_size = 14;
  caption.align = TextAlign::kCenter;
  caption.wrap = false;
  caption.argb = kCaptionArgb;
  // The caption sits in the 20-pixel band above the track, centred across the full width.
  DrawSkinText(cr, Caption(), caption, 0, 2, width, 20);

  // The track: dark lacquer in a thin gold rim.
  const double x = 1.5, w = width - 3;
  RoundedRect(cr, x, kTrackTop, w, kTrackHeight, kTrackHeight / 2);
  cr->set_source_rgba(0.06, 0.04, 0.03, 0.85);
  cr->fill_preserve();
  cr->set_line_width(1);
  cr->set_source_rgba(0.80, 0.66, 0.36, 0.9);
  cr->stroke();

  // The filled part: a gold gradient, brighter along its top edge.
  const double filled = (w - 2) * percent_ / 100.0;
  // A track 460 wide leaves w = 457, so 1 percent fills 4.55 pixels; a fill is drawn at least 6
  // wide so its rounded ends fit, and 0 percent draws none.
  if (filled >= 1) {
    RoundedRect(cr, x + 1, kTrackTop + 1, std::max(filled, kTrackHeight - 2), kTrackHeight - 2, (kTrackHeight - 2) / 2);
    auto gold = Cairo::LinearGradient::create(0, kTrackTop + 1, 0, kTrackTop + kTrackHeight - 1);
    gold->add_color_stop_rgb(0, 1.00, 0.92, 0.62);
    gold->add_color_stop_rgb(0.5, 0.88, 0.70, 0.32);
    gold->add_color_stop_rgb(1, 0.62, 0.44, 0.16);
    cr->set_source(gold);
    cr->fill();
  }
  return true;
}

}  // namespace qiv
