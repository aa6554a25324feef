/*
 * Checks the mapping from skin and icon ids to resource paths, with an empty string for any id
 * that has no resource.
 */
#include "skin/resource_ids.h"

#include <gtest/gtest.h>

#include <set>

namespace qiv {
namespace {

TEST(ResourcePathForId, OnePathPerImageId) {
  EXPECT_EQ(ResourcePathForId(172), "/qiv/skin/172.png");
  EXPECT_EQ(ResourcePathForId(313), "/qiv/skin/313.png");
  EXPECT_EQ(ResourcePathForId(319), "/qiv/skin/319.png");
  std::set<std::string> paths;
  for (int id : SkinImageIds()) paths.insert(ResourcePathForId(id));
  EXPECT_EQ(paths.size(), SkinImageIds().size());
  // Forty-eight ids, each with its own path, since the set would shrink on a duplicate.
  EXPECT_EQ(SkinImageIds().size(), 48u);
}

TEST(ResourcePathForId, UnknownIdsHaveNoPath) {
  for (int id : {0, -1, 171, 216, 269, 303, 317, 318, 326, 100000}) EXPECT_EQ(ResourcePathForId(id), "") << id;
}

TEST(IconPathForId, EachIconInItsSizes) {
  EXPECT_EQ(IconPathForId(180, 48), "/qiv/icons/180-48.png");
  EXPECT_EQ(IconPathForId(273, 22), "/qiv/icons/273-22.png");
  // An icon has a path only in the sizes it ships, and a skin image id has no icon path at all.
  EXPECT_EQ(IconPathForId(180, 22), "");
  EXPECT_EQ(IconPathForId(172, 16), "");
  EXPECT_EQ(ResourcePathForId(180), "/qiv/icons/180-256.png");
  EXPECT_EQ(ResourcePathForId(273), "/qiv/icons/273-48.png");
}

}  // namespace
}  // namespace qiv
