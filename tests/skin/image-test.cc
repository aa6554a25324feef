/*
 * Checks that skin images decode from the bundled resources into ARGB32 surfaces at their layout
 * sizes, that missing or damaged data gives an empty image rather than a failure, and that every
 * icon size decodes at its nominal size.
 */
#include "skin/image.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "platform/desktop/resources.h"
#include "skin/resource_ids.h"

namespace qiv {
namespace {

// Every image at the size around which the windows are laid out.
const std::map<int, std::pair<int, int>>& ExpectedSizes() {
  // Built once on first use and never freed, so the returned reference stays valid for the whole
  // test run.
  static const auto* sizes = [] {
    auto* m =
        new std::map<int, std::pair<int, int>>{{172, {1, 30}},    {203, {203, 30}}, {206, {91, 30}},   {275, {1, 1}},
                                               {304, {256, 112}}, {316, {9, 9}},    {319, {1351, 747}}};
    // Later assignments overwrite earlier ones, so an id listed twice keeps its last size.
    auto add = [&](std::initializer_list<int> ids, int w, int h) {
      for (int id : ids) (*m)[id] = {w, h};
    };
    add({207, 208, 227, 209, 210, 230, 220, 213, 228, 221, 217, 229}, 26, 24);
    add({211, 212, 231}, 59, 24);
    add({223, 215, 233}, 97, 24);
    add({224, 214, 234}, 86, 24);
    add({226, 219, 236, 252, 253, 261}, 78, 24);
    add({276, 277, 278, 279}, 23, 23);
    add({314, 313, 312, 311}, 74, 26);
    add({320, 321, 322}, 34, 35);
    add({323, 324, 325}, 42, 44);
    return m;
  }();
  return *sizes;
}

TEST(LoadPngImage, EveryImageOfTheTableAtItsSize) {
  // Equal counts, with map keys unique, mean the table and the resource list hold the same number
  // of ids.
  EXPECT_EQ(ExpectedSizes().size(), SkinImageIds().size());
  for (const auto& [id, size] : ExpectedSizes()) {
    const SkinImage image = LoadPngImage(id);
    ASSERT_FALSE(image.empty()) << id;
    EXPECT_EQ(image.width(), size.first) << id;
    EXPECT_EQ(image.height(), size.second) << id;
    EXPECT_EQ(image.surface()->get_format(), Cairo::FORMAT_ARGB32) << id;
  }
}

TEST(LoadPngImage, BusyOverlayPixelIsBlackWithAlpha230) {
  const SkinImage pixel = LoadPngImage(275);
  ASSERT_FALSE(pixel.empty());
  // Reads the first pixel as one native 32-bit word; ARGB32 keeps colour premultiplied, so black
  // at alpha 230 gives 0xE6000000.
  const auto word = *reinterpret_cast<const uint32_t*>(pixel.surface()->get_data());
  EXPECT_EQ(word, 0xE6000000u);
}

TEST(LoadPngImage, LoginBackgroundHasTransparentAndOpaquePixels) {
  const SkinImage image = LoadPngImage(319);
  ASSERT_FALSE(image.empty());
  const auto* data = image.surface()->get_data();
  const int stride = image.surface()->get_stride();
  // Byte 3 of each four is alpha on a little-endian machine.
  auto alpha = [&](int x, int y) { return data[y * stride + x * 4 + 3]; };
  EXPECT_EQ(alpha(1350, 0), 0);     // outside the frame
  EXPECT_EQ(alpha(684, 387), 255);  // the page well
}

TEST(LoadPngImage, MissingOrUndecodableGivesEmptyImage) {
  for (int id : {0, 171, 269, 999}) EXPECT_TRUE(LoadPngImage(id).empty()) << id;
  EXPECT_TRUE(DecodePng("").empty());
  EXPECT_TRUE(DecodePng("not a png at all").empty());
  const std::string png = *LoadResource("/qiv/skin/316.png");
  // Half of a valid PNG must also fail to decode rather than give a partial image.
  EXPECT_TRUE(DecodePng(png.substr(0, png.size() / 2)).empty());
  // An empty image draws nothing and does not fail.
  auto target = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 4, 4);
  SkinImage().Draw(Cairo::Context::create(target), 0, 0);
}

TEST(Icons, EverySizeAndTheUninstallIcon) {
  for (int id : {kLauncherIconId, kTrayIconId}) {
    for (int size : IconSizes(id)) {
      const auto bytes = LoadResource(IconPathForId(id, size));
      ASSERT_TRUE(bytes) << id << " " << size;
      const SkinImage image = DecodePng(*bytes);
      EXPECT_EQ(image.width(), size);
      EXPECT_EQ(image.height(), size);
    }
  }
  const auto ico = LoadResource(kUninstallIconPath);
  ASSERT_TRUE(ico);
  // The uninstall icon is checked by its exact byte count and its first six bytes, not decoded.
  EXPECT_EQ(ico->size(), 1150u);
  EXPECT_EQ(ico->substr(0, 6), std::string("\0\0\1\0\1\0", 6));
}

}  // namespace
}  // namespace qiv
