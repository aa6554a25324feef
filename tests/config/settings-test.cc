#include "config/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "config/product_strings.h"

namespace qiv {
namespace {

namespace fs = std::filesystem;

// Runs in the fresh home the test wrapper makes.
class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("QIV_TEST_ROOT"), nullptr) << "run through tests/support/run-isolated.sh";
    fs::remove_all(GetDataFolder());
  }
};

TEST_F(SettingsTest, FoldersFollowTheDataHome) {
  const std::string data_home = std::getenv("XDG_DATA_HOME");
  EXPECT_EQ(GetDataFolder(), data_home + "/qiv/jorv/");
  EXPECT_EQ(&GetDataFolder(), &GetDataFolder());
  EXPECT_EQ(SettingsPath(), data_home + "/qiv/jorv/res//systemset.ini");
  EXPECT_EQ(GetCacheFolder(), data_home + "/cache");
  EXPECT_TRUE(fs::is_directory(data_home + "/cache"));
}

TEST_F(SettingsTest, DefaultsBeforeAnythingIsUnpacked) {
  EXPECT_EQ(ReadSetting("Start", "firststart", "0"), "0");
  EXPECT_EQ(ReadSettingNumber("Setting", "start", "-1"), -1);
  EXPECT_FALSE(WriteSetting("Setting", "start", "1001"));  // no res folder yet
}

TEST_F(SettingsTest, WritesAndReadsThroughTheDataFolder) {
  fs::create_directories(GetDataFolder() + "res");
  EXPECT_TRUE(WriteSetting("Setting", "start", "1001"));
  EXPECT_EQ(ReadSettingNumber("Setting", "start", "-1"), 1001);
  EXPECT_TRUE(fs::exists(GetDataFolder() + "res/systemset.ini"));
  EXPECT_TRUE(WriteSetting("Setting", "screentoggle", "Ctrl+F9x"));
  EXPECT_EQ(ReadSettingNumber("Setting", "screentoggle", "0"), 0);
}

TEST(ProductStringsTest, TableValues) {
  EXPECT_EQ(LoadProductString(kIdsLauncherTitle), "Vaelor登录器");
  EXPECT_EQ(LoadProductString(kIdsUninstallerCopy), "/cache/q7jorvtmpu.exe");
  EXPECT_EQ(LoadProductString(kIdsSettingsFile), "res//systemset.ini");
  EXPECT_EQ(LoadProductString(kIdsFirstStartUrl), "");
  EXPECT_EQ(LoadProductString(12345), "");
  EXPECT_NE(LoadProductString(kIdsLoginUrl).find("client/index/jorv/"), std::string::npos);
  EXPECT_NE(LoadProductString(kIdsLoginUrl).find("from="), std::string::npos);
}

}  // namespace
}  // namespace qiv
