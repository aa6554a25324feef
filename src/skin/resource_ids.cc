/*
 * Maps resource ids to bundle paths: icon ids go through their list of sizes, other ids must be
 * found in the image table. ResourcePathForId tries the icon lists first, so an icon id answers
 * the path of its largest size.
 */
#include "skin/resource_ids.h"

#include <algorithm>
#include <array>

#include "config/product_strings.h"

namespace qiv {
namespace {

// The PNG images of the skin; an id shared by two looks (313, 311, 316) is one image.
constexpr std::array kImageIds = {
    172, 203, 206,                                     // title strip
    207, 208, 209, 210, 211, 212, 213, 214, 215, 217,  // title-bar buttons
    219, 220, 221, 223, 224, 226, 227, 228, 229, 230,  //
    231, 233, 234, 236, 252, 253, 261,                 //
    275, 276, 277, 278, 279,                           // busy overlay
    304, 311, 312, 313, 314, 316,                      // message box
    319, 320, 321, 322, 323, 324, 325,                 // login window and form
};

// Ascending, as ResourcePathForId takes the last entry as the largest.
constexpr std::array kTrayIconSizes = {16, 22, 24, 32, 48};

}  // namespace

std::span<const int> SkinImageIds() { return kImageIds; }

// Every id other than the two icon ids gets an empty span, which makes IconPathForId answer "".
std::span<const int> IconSizes(int icon_id) {
  if (icon_id == kLauncherIconId) return kLauncherIconSizes;
  if (icon_id == kTrayIconId) return kTrayIconSizes;
  return {};
}

std::string IconPathForId(int icon_id, int size) {
  const auto sizes = IconSizes(icon_id);
  // Example: the tray icon at 20 gives "", at 22 it gives "/qiv/icons/273-22.png".
  if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) return "";
  return "/qiv/icons/" + std::to_string(icon_id) + "-" + std::to_string(size) + ".png";
}

std::string ResourcePathForId(int id) {
  const auto sizes = IconSizes(id);
  if (!sizes.empty()) return IconPathForId(id, sizes.back());
  // binary_search needs kImageIds in ascending order; an entry out of order could be missed.
  if (!std::binary_search(kImageIds.begin(), kImageIds.end(), id)) return "";
  return "/qiv/skin/" + std::to_string(id) + ".png";
}

std::string ResourcePath2xForId(int id) {
  // The icon ids 180 and 273 are not in the table, so they get "".
  if (!std::binary_search(kImageIds.begin(), kImageIds.end(), id)) return "";
  return "/qiv/skin/" + std::to_string(id) + "@2x.png";
}

}  // namespace qiv
