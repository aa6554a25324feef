// The busy overlay's layout and spinner animation, apart from its window.
#pragma once

#include <array>

#include "skin/pixels.h"

namespace qiv {

// The panel's texture and the spinner's four frames, lit clockwise.
inline constexpr int kOverlayTextureId = 275;
inline constexpr std::array<int, 4> kSpinnerImageIds = {276, 277, 278, 279};

// The spinner's timer and its period.
inline constexpr int kSpinnerTimerId = 5000;
inline constexpr int kSpinnerPeriodMs = 200;

// The panel's constant alpha over what it covers.
inline constexpr int kOverlayAlpha = 229;

// The spinner of w x h on a panel of width x height: centred, 40 pixels above
// the middle (halves rounded down).
Rect SpinnerRect(int width, int height, int spinner_width, int spinner_height);

// The rectangle of the panel's text: 200 x 31 in the middle (halves rounded
// towards zero).
Rect OverlayTextRect(int width, int height);

// Which spinner frame shows. It starts on the first frame, and the first tick
// picks the first frame again, so that one stays up for two ticks.
class SpinnerSteps {
 public:
  int current() const { return current_; }
  // Moves on by one tick; returns the frame now shown.
  int Tick();

 private:
  int current_ = kSpinnerImageIds[0];
  int step_ = 1;
};

}  // namespace qiv
