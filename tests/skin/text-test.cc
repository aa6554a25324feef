/*
 * Checks font family fallback, how text is measured into lines with ellipsis cutting inside a box,
 * and that drawing never spills out of its rectangle.
 */
#include "skin/text.h"

#include <gtest/gtest.h>

namespace qiv {
namespace {

TEST(ResolveFontFamily, InstalledFamilyOrSansSerif) {
  EXPECT_EQ(ResolveFontFamily("WenQuanYi Micro Hei"), "WenQuanYi Micro Hei");
  // The name comes back as passed, case included, when installed, and otherwise as sans-serif, so
  // these results depend on the fonts of the test machine.
  EXPECT_EQ(ResolveFontFamily("dejavu sans"), "dejavu sans");
  EXPECT_EQ(ResolveFontFamily("微软雅黑"), "sans-serif");
  EXPECT_EQ(ResolveFontFamily("No Such Family 42"), "sans-serif");
  EXPECT_EQ(ResolveFontFamily(""), "sans-serif");
}

TEST(MeasureSkinText, WrapsAndCutsWithAnEllipsis) {
  const TextFormat title{
      .family = "微软雅黑", .pixel_size = 15, .style = FontStyle::kBold, .align = TextAlign::kCenter};
  EXPECT_FALSE(MeasureSkinText("关闭提示", title, 100, 25).ellipsized);
  const TextFit long_title = MeasureSkinText("这是一个非常非常长的标题文字", title, 100, 25);
  EXPECT_EQ(long_title.lines, 1);
  EXPECT_TRUE(long_title.ellipsized);

  const TextFormat message{.family = "arial", .pixel_size = 11, .align = TextAlign::kCenter};
  const TextFit one = MeasureSkinText("是否退出《Vaelor》登录器？", message, 220, 30);
  EXPECT_EQ(one.lines, 1);
  EXPECT_FALSE(one.ellipsized);
  const std::string line = "是否退出当前区服，重新选择新区服？是否退出当前区服";  // wider than 220 pixels
  const TextFit two = MeasureSkinText(line + "重新选择", message, 220, 30);
  EXPECT_EQ(two.lines, 2);
  EXPECT_FALSE(two.ellipsized);
  const TextFit three = MeasureSkinText(line + line + line, message, 220, 30);
  // An 11-pixel line fits twice in 30 pixels of height, so three widths of text stop at two lines
  // and are cut.
  EXPECT_EQ(three.lines, 2);
  EXPECT_TRUE(three.ellipsized);
}

TEST(DrawSkinText, StaysInsideItsRectangle) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 300, 100);
  auto cr = Cairo::Context::create(surface);
  const TextFormat format{.family = "arial", .pixel_size = 11, .trimming = TextTrimming::kNone, .argb = 0xFFFFFFFF};
  DrawSkinText(cr, std::string(400, 'W'), format, 28, 33, 220, 30);
  surface->flush();
  int inside = 0, outside = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 300; ++x) {
      // Byte 3 of each pixel is alpha on a little-endian machine; the rectangle spans x 28 to 247
      // and y 33 to 62.
      const bool lit = surface->get_data()[y * surface->get_stride() + x * 4 + 3] != 0;
      const bool in_rect = x >= 28 && x < 248 && y >= 33 && y < 63;
      (in_rect ? inside : outside) += lit;
    }
  }
  // Even with trimming off, 400 wide letters light nothing outside the box, so drawing clips to
  // it.
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace qiv
