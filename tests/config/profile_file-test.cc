#include "config/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace qiv {
namespace {

namespace fs = std::filesystem;

class ProfileFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("profile-" + std::to_string(getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    path_ = (folder_ / "systemset.ini").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Put(const std::string& content) { std::ofstream(path_, std::ios::binary) << content; }
  std::string Get() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Read(std::string_view section, std::string_view key, std::string_view fallback = "<none>") const {
    return ReadProfileString(path_, section, key, fallback);
  }

  fs::path folder_;
  std::string path_;
};

const std::string kShipped =
    "[Info]\r\ncode=\r\npwd=\r\nrem=1\r\n[Setting]\r\nsoundoff=0\r\nautostart=0\r\nautologin=0\r\n"
    "screenshots=Ctrl+Shift+A\r\nscreentoggle=F10\r\nfullscreen=F11\r\n[Start]\r\nfirststart=1\r\n";

TEST_F(ProfileFileTest, ReadsKeysOfTheShippedFile) {
  Put(kShipped);
  struct Case {
    std::string_view section, key, expected;
  } cases[] = {
      {"Info", "rem", "1"},          {"Info", "code", ""},           {"Setting", "screentoggle", "F10"},
      {"setting", "FULLSCREEN", "F11"}, {"START", "FirstStart", "1"}, {"Setting", "start", "<none>"},
      {"Setting", "firststart", "<none>"}, {"Nope", "rem", "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST_F(ProfileFileTest, MissingFileReadsTheFallback) {
  EXPECT_EQ(Read("Start", "firststart", "0"), "0");
  EXPECT_EQ(Read("Setting", "start", "-1"), "-1");
}

TEST_F(ProfileFileTest, ReadsOddlyShapedFiles) {
  Put("junk before any section\n"
      "  [ Setting ]  \n"
      "  key one = spaced value  \n"
      "quoted=\"a b\"\n"
      "novalue\n"
      "; comment=1\n"
      "dup=first\n"
      "dup=second\r"
      "[setting]\r\n"
      "other=in the second copy\r\n"
      "[Last]\n"
      "tail=no final line end");
  EXPECT_EQ(Read("Setting", "key one"), "spaced value");
  EXPECT_EQ(Read("Setting", "quoted"), "a b");
  EXPECT_EQ(Read("Setting", "novalue"), "<none>");
  EXPECT_EQ(Read("Setting", "; comment"), "<none>");
  EXPECT_EQ(Read("Setting", "dup"), "first");
  EXPECT_EQ(Read("Setting", "other"), "<none>");  // only the first section counts
  EXPECT_EQ(Read("Last", "tail"), "no final line end");
}

TEST_F(ProfileFileTest, CutsLongValuesAtWholeCharacters) {
  Put("[S]\r\nascii=" + std::string(300, 'a') + "\r\nwide=" + std::string(258, 'a') + "双双\r\nbig=" +
      std::string(1 << 20, 'b') + "\r\nafter=ok\r\n");
  EXPECT_EQ(Read("S", "ascii"), std::string(259, 'a'));
  EXPECT_EQ(Read("S", "wide"), std::string(258, 'a') + "双");
  EXPECT_EQ(Read("S", "big").size(), 259u);
  EXPECT_EQ(Read("S", "after"), "ok");
}

TEST_F(ProfileFileTest, BinaryGarbageNeverCrashes) {
  std::mt19937 random(42);
  std::string garbage(64 * 1024, '\0');
  for (auto& c : garbage) c = static_cast<char>(random());
  Put("[S]\r\nk=\xe5\x8f\r\n" + garbage);
  EXPECT_EQ(Read("S", "k"), "\xe5\x8f");
  Read("S", "missing");
  EXPECT_TRUE(WriteProfileString(path_, "S", "k", "v"));
  EXPECT_EQ(Read("S", "k"), "v");
}

TEST_F(ProfileFileTest, WriteCreatesFileSectionAndKey) {
  EXPECT_TRUE(WriteProfileString(path_, "Setting", "start", "1001"));
  EXPECT_EQ(Get(), "[Setting]\r\nstart=1001\r\n");
  EXPECT_TRUE(WriteProfileString(path_, "Start", "firststart", "0"));
  EXPECT_EQ(Get(), "[Setting]\r\nstart=1001\r\n[Start]\r\nfirststart=0\r\n");
}

TEST_F(ProfileFileTest, WriteKeepsEveryOtherLineInItsPlace) {
  Put(kShipped);
  EXPECT_TRUE(WriteProfileString(path_, "start", "FIRSTSTART", "0"));
  EXPECT_TRUE(WriteProfileString(path_, "Setting", "start", "1001"));
  EXPECT_EQ(Get(),
            "[Info]\r\ncode=\r\npwd=\r\nrem=1\r\n[Setting]\r\nsoundoff=0\r\nautostart=0\r\nautologin=0\r\n"
            "screenshots=Ctrl+Shift+A\r\nscreentoggle=F10\r\nfullscreen=F11\r\nstart=1001\r\n[Start]\r\n"
            "FIRSTSTART=0\r\n");
}

TEST_F(ProfileFileTest, WriteChangesOnlyTheFirstOfDuplicates) {
  Put("[A]\nk=1\nk=2\n\n[a]\nk=3\n");
  EXPECT_TRUE(WriteProfileString(path_, "a", "K", "9"));
  EXPECT_EQ(Get(), "[A]\r\nK=9\r\nk=2\r\n\r\n[a]\r\nk=3\r\n");
  EXPECT_TRUE(WriteProfileString(path_, "A", "new", "x"));
  EXPECT_EQ(Get(), "[A]\r\nK=9\r\nk=2\r\nnew=x\r\n\r\n[a]\r\nk=3\r\n");
}

TEST_F(ProfileFileTest, WriteRefusesWhatWouldBreakTheFile) {
  Put(kShipped);
  EXPECT_FALSE(WriteProfileString(path_, "Info", "code", "a\r\n[Setting]\r\nautologin=1"));
  EXPECT_FALSE(WriteProfileString(path_, "Info]\n[X", "code", "a"));
  EXPECT_FALSE(WriteProfileString(path_, "Info", "a=b", "c"));
  EXPECT_FALSE(WriteProfileString(path_, "Info", "", "c"));
  EXPECT_EQ(Get(), kShipped);
}

TEST_F(ProfileFileTest, WriteIntoAMissingFolderFailsCleanly) {
  EXPECT_FALSE(WriteProfileString((folder_ / "no" / "x.ini").string(), "S", "k", "v"));
}

TEST_F(ProfileFileTest, WriteKeepsTheFileMode) {
  Put(kShipped);
  chmod(path_.c_str(), 0600);
  EXPECT_TRUE(WriteProfileString(path_, "Info", "rem", "0"));
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace qiv
