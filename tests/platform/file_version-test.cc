/*
 * Tests reading a program's version block and the version text given for any path. The test binary
 * itself, and the launcher when its path is compiled in, must report 1.0.1.0. Other files give the
 * fixed no-version answer, including a program built without a block whose path main takes from
 * argv[1]; a missing path gives an empty text. FileVersionOfBlock is checked on hand-written
 * key=value lines, where the Translation list picks which StringFileInfo values are joined and in
 * what order.
 */
#include "platform/files/file_version.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/processes/process.h"
#include "support/files.h"

namespace qiv {
namespace {

namespace fs = std::filesystem;

// Set by main from the first argument; the test checks it is not empty.
std::string g_program_without_version;

class FileVersionTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps separate runs from sharing the folder.
    folder_ = fs::temp_directory_path() / ("version-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  fs::path folder_;
};

TEST_F(FileVersionTest, ReadsTheVersionBlockOfAProgram) {
  EXPECT_EQ(GetFileVersionText(ExecutablePath()), "1.0.1.0");
#ifdef QIV_LAUNCHER_PATH
  EXPECT_EQ(GetFileVersionText(QIV_LAUNCHER_PATH), "1.0.1.0");
  const auto block = ReadVersionBlock(QIV_LAUNCHER_PATH);
  ASSERT_TRUE(block);
  // Keys are slash-separated paths inside the block. The language-and-codepage segment matches the
  // Translation value, written as two four-digit hex groups.
  EXPECT_EQ(QueryVersionValue(*block, "StringFileInfo/080403a8/ProductName"), "Vaelor极速登录器");
  EXPECT_EQ(QueryVersionValue(*block, "StringFileInfo/080403a8/FileDescription"), "快捷登录Vaelor游戏");
  EXPECT_EQ(QueryVersionValue(*block, "VarFileInfo/Translation"), "0804 03a8");
#endif
}

TEST_F(FileVersionTest, FilesWithoutAVersionBlock) {
  ASSERT_FALSE(g_program_without_version.empty());
  EXPECT_EQ(GetFileVersionText(g_program_without_version), "None VerSion Supprot");
  EXPECT_EQ(GetFileVersionText(Write("notes.txt", "just text")), "None VerSion Supprot");
  EXPECT_EQ(GetFileVersionText(Write("empty", "")), "None VerSion Supprot");
  EXPECT_EQ(GetFileVersionText(folder_.string()), "None VerSion Supprot");
  // A FIFO in the program's place answers at once instead of waiting for a writer.
  const std::string fifo = (folder_ / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(GetFileVersionText(fifo), "None VerSion Supprot");
  EXPECT_EQ(GetFileVersionText((folder_ / "missing").string()), "");
}

TEST(VersionBlockTest, TranslationsDecideWhatIsRead) {
  // Keys match whole: "ab" finds its own line, not the one for "a", and an absent key gives
  // nullopt.
  EXPECT_EQ(QueryVersionValue("a=1\nab=2\n", "ab"), "2");
  EXPECT_EQ(QueryVersionValue("a=1\n", "b"), std::nullopt);
  const std::string texts = "StringFileInfo/080403a8/FileVersion=1.0.1.0\nStringFileInfo/040904b0/FileVersion=2.0\n";
  struct Case {
    std::string translations, expected;
  } cases[] = {
      {"VarFileInfo/Translation=0804 03a8\n", "1.0.1.0"},
      {"VarFileInfo/Translation=0804 03a8, 0409 04b0\n", "1.0.1.02.0"},
      {"VarFileInfo/Translation=0409 04b0,0804 03a8\n", "2.01.0.1.0"},
      {"VarFileInfo/Translation=0407 04e4\n", ""},
      {"VarFileInfo/Translation=\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileVersionOfBlock(c.translations + texts), c.expected) << c.translations;
}

TEST_F(FileVersionTest, TruncatedOrDamagedProgramsNeverCrash) {
  const std::string self = test::ReadFileBytes(ExecutablePath());
  // The cuts are at 3, 16 and 63 bytes, at half the file and one byte short. A longer cut may
  // still hold the block, so either answer is accepted, but the call must return.
  for (const std::size_t size : {std::size_t{3}, std::size_t{16}, std::size_t{63}, self.size() / 2, self.size() - 1}) {
    const std::string answer = GetFileVersionText(Write("cut", self.substr(0, size)));
    EXPECT_TRUE(answer == "None VerSion Supprot" || answer == "1.0.1.0") << size << ": " << answer;
  }
  std::string damaged = self;
  for (std::size_t i = 0x20; i < 0x40; ++i) damaged[i] = '\xff';  // section table offsets
  // With those header bytes overwritten by 0xff, the answer must be the no-version text.
  EXPECT_EQ(GetFileVersionText(Write("damaged", damaged)), "None VerSion Supprot");
}

}  // namespace
}  // namespace qiv

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has already removed its own flags, so argv[1] is the program without a version
  // block.
  if (argc > 1) qiv::g_program_without_version = argv[1];
  return RUN_ALL_TESTS();
}
