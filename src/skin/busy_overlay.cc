/*
 * Lays out the busy panel's spinner and text and steps the spinner through its frames.
 */
#include "skin/busy_overlay.h"

namespace qiv {
namespace {

// Rounds towards minus infinity, so a negative value such as -5 gives -3, not -2.
int HalfDown(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

constexpr int kTextWidth = 200;
constexpr int kTextHeight = 31;
constexpr int kSpinnerRaise = 40;

}  // namespace

Rect SpinnerRect(int width, int height, int spinner_width, int spinner_height) {
  return {HalfDown(width - spinner_width), HalfDown(height - spinner_height) - kSpinnerRaise, spinner_width,
          spinner_height};
}

Rect OverlayTextRect(int width, int height) {
  return {(width - kTextWidth) / 2, (height - kTextHeight) / 2, kTextWidth, kTextHeight};
}

int SpinnerSteps::Tick() {
  // An out-of-range step wraps back to the first frame.
  if (step_ < 1 || step_ > static_cast<int>(kSpinnerImageIds.size())) step_ = 1;
  current_ = kSpinnerImageIds[step_ - 1];
  ++step_;
  return current_;
}

}  // namespace qiv
