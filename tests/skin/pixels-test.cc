/*
 * Exercises the pure pixel helpers: hover brightening per channel, per premultiplied pixel and
 * over a buffer, premultiply round trips, source-over blending, splitting an image into
 * non-transparent rectangles, the button look choice and tooltip delays derived from one value.
 */
#include "skin/pixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace qiv {
namespace {

TEST(HoverChannel, TimesOnePointZeroFivePlusFivePercentClamped) {
  struct Case {
    int in, out;
  };
  // 0.05 of full scale is 12.75; 1.05 * v + 12.75, rounded, at most 255.
  for (const Case& c :
       std::vector<Case>{{0, 13}, {1, 14}, {100, 118}, {128, 147}, {200, 223}, {230, 254}, {231, 255}, {255, 255}}) {
    // For 230, 241.5 + 12.75 = 254.25 rounds to 254; for 231 the sum 255.3 is clamped to 255.
    EXPECT_EQ(HoverChannel(static_cast<uint8_t>(c.in)), c.out) << "channel " << c.in;
  }
}

TEST(HoverPixel, WorksOnStraightColourAndKeepsAlpha) {
  struct Case {
    Argb in, out;  // premultiplied
  };
  // Argb is listed alpha first; in the third case 50 and 64 at alpha 128 unpremultiply to 100 and
  // 128, and after hover 118·128/255, 13·128/255 and 147·128/255 round to 59, 7 and 74.
  for (const Case& c : std::vector<Case>{
           {{255, 100, 0, 255}, {255, 118, 13, 255}},  // opaque: the channel table
           {{0, 0, 0, 0}, {0, 0, 0, 0}},               // transparent stays transparent
           {{128, 50, 0, 64}, {128, 59, 7, 74}},       // straight 100,0,128 -> 118,13,147, then times 128/255
           {{51, 51, 51, 51}, {51, 51, 51, 51}},       // straight white stays white
       }) {
    EXPECT_EQ(UnpackArgb(HoverPixel(PackArgb(c.in))), c.out);
  }
}

TEST(HoverPixel, BufferVersionMatchesThePixelVersion) {
  std::vector<uint32_t> pixels = {PackArgb({255, 10, 20, 30}), 0, PackArgb({128, 50, 0, 64}), PackArgb({255, 0, 0, 0})};
  const auto expected = std::vector<uint32_t>{HoverPixel(pixels[0]), 0, HoverPixel(pixels[2]), HoverPixel(pixels[3])};
  // Two by two pixels with an 8-byte stride, so rows are packed; the zero pixel must stay zero.
  ApplyHoverMatrix(reinterpret_cast<unsigned char*>(pixels.data()), 2, 2, 8);
  EXPECT_EQ(pixels, expected);
}

TEST(Premultiply, RoundTripsOpaqueAndRoundsPartial) {
  EXPECT_EQ(Premultiply({255, 1, 2, 3}), (Argb{255, 1, 2, 3}));
  // 255·128/255 = 128 and 100·128/255 ≈ 50.2 rounds to 50; alpha 0 unpremultiplies to all zeros.
  EXPECT_EQ(Premultiply({128, 255, 100, 0}), (Argb{128, 128, 50, 0}));
  EXPECT_EQ(Unpremultiply({128, 128, 50, 0}), (Argb{128, 255, 100, 0}));
  EXPECT_EQ(Unpremultiply({0, 9, 9, 9}), (Argb{0, 0, 0, 0}));
}

TEST(OverPixel, BlendsPremultipliedSourceOverDestination) {
  struct Case {
    Argb source, destination, out;
  };
  for (const Case& c : std::vector<Case>{
           {{255, 1, 2, 3}, {255, 200, 200, 200}, {255, 1, 2, 3}},    // opaque source covers
           {{0, 0, 0, 0}, {255, 200, 100, 50}, {255, 200, 100, 50}},  // transparent shows behind
           {{128, 128, 0, 0}, {255, 0, 0, 255}, {255, 128, 0, 127}},  // half red over blue
       }) {
    // For half red over blue the destination keeps 127/255 of itself: blue 255 becomes 127 and
    // alpha 128 + 127 = 255.
    EXPECT_EQ(UnpackArgb(OverPixel(PackArgb(c.source), PackArgb(c.destination))), c.out);
  }
}

TEST(OpaqueRects, RunsOfNonTransparentPixelsMergedDownwards) {
  const uint32_t o = 0xFF000000, h = 0x01000000, t = 0;  // opaque, barely visible, transparent
  // clang-format off
  std::vector<uint32_t> image = {
      t, o, o, t,
      t, o, o, t,
      h, t, t, o,
      t, t, t, t,
  };
  // clang-format on
  const auto rects = OpaqueRects(reinterpret_cast<unsigned char*>(image.data()), 4, 4, 16);
  // Alpha 1 counts as non-transparent; the top run's two rows merge into one 2×2 rect, given as x,
  // y, width, height.
  EXPECT_EQ(rects, (std::vector<Rect>{{1, 0, 2, 2}, {0, 2, 1, 1}, {3, 2, 1, 1}}));
  // Offset 48 bytes with a 16-byte stride is the all-transparent last row.
  EXPECT_TRUE(OpaqueRects(reinterpret_cast<unsigned char*>(image.data()) + 48, 4, 1, 16).empty());
}

TEST(ChooseButtonLook, PressedWinsThenHover) {
  struct Case {
    bool held_inside, mouse_over;
    ButtonLook look;
  };
  for (const Case& c : std::vector<Case>{{false, false, ButtonLook::kNormal},
                                         {false, true, ButtonLook::kHover},
                                         {true, false, ButtonLook::kPressed},
                                         {true, true, ButtonLook::kPressed}}) {
    EXPECT_EQ(ChooseButtonLook(c.held_inside, c.mouse_over), c.look);
  }
}

TEST(AutomaticTooltipDelays, FromTwoSeconds) {
  // The result is the given delay, ten times it and a fifth of it.
  EXPECT_EQ(AutomaticTooltipDelays(2000), (TooltipDelays{2000, 20000, 400}));
}

}  // namespace
}  // namespace qiv
