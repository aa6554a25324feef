/*
 * Checks where the settings file lives under the test's data home, and how Settings reads and
 * writes it. Reads give back their defaults before the res folder exists, and writes fail until it
 * is made. ReadNumber turns a stored value that isn't a number into 0. The last test pins several
 * values of the product string table, including the empty result for an unknown id.
 */
#include "config/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "config/product_strings.h"
#include "support/places.h"

namespace qiv {
namespace {

namespace fs = std::filesystem;

// Runs in the fresh home the test wrapper makes.
class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Without the wrapper's root variable, these tests would delete and write under the real data
    // home, so they stop here.
    ASSERT_NE(std::getenv("QIV_TEST_ROOT"), nullptr) << "run through tests/support/run-isolated.sh";
    // Each test starts from an empty data folder, so files left by an earlier test can't change
    // its results.
    fs::remove_all(places_.data);
  }
  // Fields initialise in declaration order, so places_ must stay above settings_, which is built
  // from its settings_file.
  const Places places_ = test::HomePlaces();
  const Settings settings_{places_.settings_file};
};

TEST_F(SettingsTest, FoldersFollowTheDataHome) {
  const std::string data_home = std::getenv("XDG_DATA_HOME");
  EXPECT_EQ(places_.data, data_home + "/qiv/jorv/");
  // The data folder ends in "/" and the table's name is "res//systemset.ini", so the joined path
  // keeps the double slash as it is.
  EXPECT_EQ(places_.settings_file, data_home + "/qiv/jorv/res//systemset.ini");
  EXPECT_EQ(settings_.file(), places_.settings_file);
  EXPECT_EQ(places_.cache, data_home + "/cache");
  // Only named: making the places creates nothing.
  EXPECT_FALSE(fs::exists(data_home + "/cache"));
}

TEST_F(SettingsTest, DefaultsBeforeAnythingIsUnpacked) {
  EXPECT_EQ(settings_.Read("Start", "firststart", "0"), "0");
  // The key is missing, so the default text "-1" is what gets parsed.
  EXPECT_EQ(settings_.ReadNumber("Setting", "start", "-1"), -1);
  EXPECT_FALSE(settings_.Write("Setting", "start", "1001"));  // no res folder yet
}

TEST_F(SettingsTest, WritesAndReadsThroughTheDataFolder) {
  fs::create_directories(places_.res);
  EXPECT_TRUE(settings_.Write("Setting", "start", "1001"));
  EXPECT_EQ(settings_.ReadNumber("Setting", "start", "-1"), 1001);
  // The filesystem treats "res//" and "res/" alike, so the single-slash name finds the written
  // file.
  EXPECT_TRUE(fs::exists(places_.data + "res/systemset.ini"));
  EXPECT_TRUE(settings_.Write("Setting", "screentoggle", "Ctrl+F9x"));
  // The text is stored as written, but it doesn't read as a number and gives 0, which here equals
  // the default.
  EXPECT_EQ(settings_.ReadNumber("Setting", "screentoggle", "0"), 0);
}

TEST(ProductStringsTest, TableValues) {
  EXPECT_EQ(LoadProductString(kIdsLauncherTitle), "Vaelor登录器");
  EXPECT_EQ(LoadProductString(kIdsUninstallerCopy), "/cache/q7jorvtmpu.exe");
  EXPECT_EQ(LoadProductString(kIdsSettingsFile), "res//systemset.ini");
  // An id with an empty entry and an id not in the table (12345) both give an empty string.
  EXPECT_EQ(LoadProductString(kIdsFirstStartUrl), "");
  EXPECT_EQ(LoadProductString(12345), "");
  EXPECT_NE(LoadProductString(kIdsLoginUrl).find("client/index/jorv/"), std::string::npos);
  EXPECT_NE(LoadProductString(kIdsLoginUrl).find("from="), std::string::npos);
}

}  // namespace
}  // namespace qiv
