/*
 * Tests SafeMemberPath, which maps an archive member name to a path relative to the extraction
 * folder. Also tests ExtractArchive, which takes the archive bytes, a base folder and a predicate
 * on member names, and returns how many members it wrote, or -1 when it can't read the archive.
 * Each test extracts into a base two levels below its own box folder, so any file landing outside
 * the base still shows up in FilesInBox. Further checks: member times, skipped and replaced files,
 * a member with damaged data, and truncated archives.
 */
#include "config/zip_extract.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "config/zip_builder.h"
#include "support/files.h"

namespace qiv {
namespace {

namespace fs = std::filesystem;
using testing_zip::BuildZip;
using testing_zip::Member;

// st starts zeroed and stat's result is ignored, so a missing file reads as time 0.
time_t ModifiedTime(const fs::path& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mtime;
}

// The predicate that takes every member.
bool Everything(std::string_view) { return true; }

TEST(SafeMemberPathTest, KeepsEveryNameInsideTheBaseFolder) {
  const struct {
    const char* name;
    const char* path;
  } cases[] = {
      {"systemset.ini", "systemset.ini"},
      {"sub/dir/file.txt", "sub/dir/file.txt"},
      {"sub\\file.txt", "sub/file.txt"},
      {"../../x", "x"},
      {"/etc/x", "etc/x"},
      {"C:\\x", "x"},
      {"c:/x", "x"},
      {"a\\..\\..\\x", "x"},
      {"a/../b/../../x", "x"},
      {"keep/a\\../x", "x"},
      {"keep/a/..\\x", "x"},
      {"\\\\server\\share\\x", "server/share/x"},
      // Left alone by the drive, slash and "/../" rules, and still climbing out.
      {"../x", "x"},
      {"..\\x", "x"},
      {"x/..", "x"},
      {"./a/./b", "a/b"},
      {"..", ""},
      {"/", ""},
      {"C:", ""},
      {"", ""},
  };
  // Backslashes count as slashes, and drive prefixes, leading slashes and "." parts go. A name
  // with a parent step keeps only what follows the last one, so "keep/a/../x" gives "x", not
  // "keep/x". A trailing ".." is dropped, and a name with nothing left gives an empty path.
  for (const auto& c : cases) EXPECT_EQ(SafeMemberPath(c.name), c.path) << "member " << c.name;
}

class ExtractArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* root = std::getenv("QIV_TEST_ROOT");
    // Named after the running test so that no two tests share a box.
    box_ = fs::path(root ? root : fs::temp_directory_path().c_str()) /
           ("extract-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Two levels deep, so "../../" from the base reaches the box, where FilesInBox would see it.
    base_ = box_ / "a" / "b" / "base";
    fs::create_directories(base_);
  }
  void TearDown() override { fs::remove_all(box_); }

  // Every file below the box, relative to it.
  std::set<std::string> FilesInBox() const {
    std::set<std::string> files;
    // Only regular files are listed, not the folders made for member paths.
    for (const auto& entry : fs::recursive_directory_iterator(box_)) {
      if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), box_).string());
    }
    return files;
  }

  fs::path box_;
  fs::path base_;
};

TEST_F(ExtractArchiveTest, HostileNamesLandInsideTheBaseFolder) {
  const std::string escape = (box_ / "escaped").string();
  const std::string archive = BuildZip({
      {"../../x1", "one"},
      {"/etc/qiv-x2", "two"},
      {"C:\\x3", "three"},
      {"a\\..\\..\\x4", "four"},
      {"../../../../escaped", "five"},
      {escape, "six"},
      {"deep/../../../x7", "seven"},
      {"sub\\dir\\x8", "eight"},
  });
  // Every hostile member is still written, only placed inside the base.
  EXPECT_EQ(ExtractArchive(archive, base_.string(), Everything), 8);
  EXPECT_EQ(FilesInBox(), (std::set<std::string>{
                              "a/b/base/x1",
                              "a/b/base/etc/qiv-x2",
                              "a/b/base/x3",
                              "a/b/base/x4",
                              "a/b/base/escaped",
                              "a/b/base" + escape,
                              "a/b/base/x7",
                              "a/b/base/sub/dir/x8",
                          }));
  // The absolute name was never written at its own place.
  EXPECT_FALSE(fs::exists("/etc/qiv-x2"));
  EXPECT_EQ(test::ReadFileBytes(base_ / "sub/dir/x8"), "eight");
}

TEST_F(ExtractArchiveTest, FilesGetTheMemberTimes) {
  // The DOS time is local time: in UTC+8, 14:30:20 is 06:30:20 UTC.
  const char* old_tz = std::getenv("TZ");
  const std::string saved = old_tz ? old_tz : "";
  // "CST-8" is a POSIX zone eight hours ahead of UTC, and tzset makes the library reread TZ. Both
  // building and extracting run under it, and the old zone is restored before the checks.
  setenv("TZ", "CST-8", 1);
  tzset();
  const std::string archive = BuildZip({
      {"with-ut", "a", 1600000000u},
      {"dos-only", "b"},
  });
  EXPECT_EQ(ExtractArchive(archive, base_.string(), Everything), 2);
  old_tz ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
  tzset();

  // The UT field's time is used as stored, whatever the zone.
  EXPECT_EQ(ModifiedTime(base_ / "with-ut"), 1600000000);
  std::tm utc{};
  utc.tm_year = 2024 - 1900;
  utc.tm_mon = 2;
  utc.tm_mday = 9;
  utc.tm_hour = 6;
  utc.tm_min = 30;
  utc.tm_sec = 20;
  // timegm reads the fields as UTC, giving the instant the DOS time 14:30:20 at UTC+8 stands for.
  EXPECT_EQ(ModifiedTime(base_ / "dos-only"), timegm(&utc));
}

TEST_F(ExtractArchiveTest, ChoosesMembersAndReplacesFiles) {
  std::ofstream(base_ / "kept") << "player's";
  std::ofstream(base_ / "replaced") << "old";
  const std::string archive = BuildZip({{"kept", "shipped"}, {"replaced", "new"}});
  // The predicate turns down "kept", so only one member counts and the existing file keeps its
  // content.
  EXPECT_EQ(ExtractArchive(archive, base_.string(), [](std::string_view name) { return name != "kept"; }), 1);
  EXPECT_EQ(test::ReadFileBytes(base_ / "kept"), "player's");
  EXPECT_EQ(test::ReadFileBytes(base_ / "replaced"), "new");
}

TEST_F(ExtractArchiveTest, DamagedArchives) {
  const std::string first(3000, 'a');
  const std::string second = "second member, long enough to be damaged in the middle of its data";
  const std::string archive = BuildZip({{"first", first}, {"second", second}, {"third", "3"}});

  // A damaged byte inside the second member's data: the others still come out,
  // and the file the second would have replaced keeps its content.
  std::string damaged = archive;
  // The first match is in the second member's local header: the first member's deflated run of 'a'
  // bytes can't hold the name, and the central directory comes after it.
  const auto at = damaged.find("second");  // the name in the member's local header
  ASSERT_NE(at, std::string::npos);
  // Six is the name's length. With no extra field, the deflated data starts right after the name,
  // so four more bytes lands inside it.
  const auto data = at + 6 + 4;  // name, then a little way into the deflated data
  for (std::size_t i = data; i < data + 8; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
  std::ofstream(base_ / "second") << "good old file";
  // Only "first" and "third" count; the damaged member is not written.
  EXPECT_EQ(ExtractArchive(damaged, base_.string(), Everything), 2);
  EXPECT_EQ(test::ReadFileBytes(base_ / "first"), first);
  EXPECT_EQ(test::ReadFileBytes(base_ / "third"), "3");
  EXPECT_EQ(test::ReadFileBytes(base_ / "second"), "good old file");

  // Cut short anywhere: whatever comes out is whole, and nothing else appears.
  for (std::size_t size = 0; size < archive.size(); size += 7) {
    fs::remove_all(base_);
    fs::create_directories(base_);
    ExtractArchive(archive.substr(0, size), base_.string(), Everything);
    for (const auto& entry : fs::directory_iterator(base_)) {
      const std::string name = entry.path().filename().string();
      const std::string expected = name == "first" ? first : name == "second" ? second : name == "third" ? "3" : "?";
      EXPECT_EQ(test::ReadFileBytes(entry.path()), expected) << name << " from " << size << " bytes";
    }
  }
  // Half the archive and bytes that aren't an archive both give -1.
  EXPECT_EQ(ExtractArchive(archive.substr(0, archive.size() / 2), base_.string(), Everything), -1);
  EXPECT_EQ(ExtractArchive("not an archive at all", base_.string(), Everything), -1);
}

}  // namespace
}  // namespace qiv
