#include "skin/busy_overlay.h"

#include <gtest/gtest.h>

#include <vector>

namespace qiv {
namespace {

TEST(BusyOverlayLayout, SpinnerAndTextRectangles) {
  struct Case {
    int width, height;
    Rect spinner, text;
  };
  const Case cases[] = {
      {1000, 700, {488, 298, 23, 23}, {400, 334, 200, 31}},
      {1366, 738, {671, 317, 23, 23}, {583, 353, 200, 31}},
      // Odd sizes: halves are rounded down.
      {1001, 701, {489, 299, 23, 23}, {400, 335, 200, 31}},
      // Smaller than the text: the spinner's halves round down, the text's
      // towards zero.
      {150, 20, {63, -42, 23, 23}, {-25, -5, 200, 31}},
      {0, 0, {-12, -52, 23, 23}, {-100, -15, 200, 31}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpinnerRect(c.width, c.height, 23, 23), c.spinner) << c.width << "x" << c.height;
    EXPECT_EQ(OverlayTextRect(c.width, c.height), c.text) << c.width << "x" << c.height;
  }
}

TEST(BusyOverlaySpinner, TheFirstFrameShowsTwiceThenTheCycleGoesOn) {
  SpinnerSteps steps;
  std::vector<int> shown{steps.current()};
  for (int tick = 0; tick < 9; ++tick) shown.push_back(steps.Tick());
  EXPECT_EQ(shown, (std::vector<int>{276, 276, 277, 278, 279, 276, 277, 278, 279, 276}));
}

}  // namespace
}  // namespace qiv
