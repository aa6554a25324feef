/*
 * Exercises the low-level file helpers: bounded whole-file reads, block-wise reads, and opening a
 * name only when it is our own single-linked regular file. It also covers atomic replacement
 * through a temporary and a rename, creation by linking a temporary into a free name, and link
 * resolution. Each test works in a fresh TestFolder that TearDown removes. OtherNames lists
 * anything else in it, which is how the tests prove no temporary survives a commit, a dropped
 * replacement or a killed writer. FIFOs, hard links, symlinks and folders supply the cases each
 * helper must refuse.
 */
#include "platform/files/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/files.h"
#include "support/test_folder.h"

namespace qiv {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = test::TestFolder(); }
  void TearDown() override { fs::remove_all(folder_); }

  // Joins a bare name onto the test folder.
  std::string Path(const char* name) const { return (folder_ / name).string(); }

  // Names in the folder other than those given.
  std::vector<std::string> OtherNames(const std::vector<std::string>& known) const {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      // Names come in directory-iterator order, so callers compare against an empty vector or a
      // count, never an ordered list.
      if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
  }

  fs::path folder_;
};

TEST_F(FileIoTest, ReadAllTakesOnlyWholeRegularFilesUpToTheLimit) {
  test::WriteFileBytes(Path("small"), "12345");
  // 101 bytes is one over the 100-byte limit used below, while "limit" sits exactly at it.
  // Together they show the bound is inclusive.
  test::WriteFileBytes(Path("large"), std::string(101, 'x'));
  test::WriteFileBytes(Path("limit"), std::string(100, 'x'));
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);  // no writer: opening it to read would wait
  fs::create_directory(Path("folder"));
  const struct Case {
    const char* name;
    FileRead::Status status;
    std::size_t size;
  } cases[] = {
      {"small", FileRead::kRead, 5},      {"limit", FileRead::kRead, 100},      {"large", FileRead::kUnreadable, 0},
      {"fifo", FileRead::kUnreadable, 0}, {"folder", FileRead::kUnreadable, 0}, {"missing", FileRead::kMissing, 0},
  };
  for (const auto& c : cases) {
    // Any failure but a missing file gives kUnreadable with no bytes. An oversize file, a fifo and
    // a folder therefore differ from a missing path only by status.
    const FileRead read = ReadAll(Path(c.name), 100);
    EXPECT_EQ(read.status, c.status) << c.name;
    EXPECT_EQ(read.bytes.size(), c.size) << c.name;
  }
}

// Files larger than a block come whole, in blocks of one size; the reader
// stops where it is told to.
TEST_F(FileIoTest, FilesAreReadInBlocksOfOneSize) {
  // Two full blocks plus 17 bytes give a short tail. The i * 7 % 251 fill varies with position, so
  // a block read twice or out of order would not match.
  std::string bytes(2 * kFileBlockBytes + 17, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  test::WriteFileBytes(Path("large"), bytes);

  std::vector<std::size_t> sizes;
  std::string joined;
  ASSERT_TRUE(ReadFileBlocks(Path("large"), [&](std::string_view block) {
    sizes.push_back(block.size());
    joined.append(block);
    return true;
  }));
  EXPECT_EQ(joined, bytes);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{kFileBlockBytes, kFileBlockBytes, 17}));

  int blocks = 0;
  // The callback answers true after the first block and false after the second. Reading stops with
  // two blocks seen, and the call reports false.
  EXPECT_FALSE(ReadFileBlocks(Path("large"), [&](std::string_view) { return ++blocks < 2; }));
  EXPECT_EQ(blocks, 2);

  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directory(Path("folder"));
  for (const char* name : {"fifo", "folder", "missing"}) {
    // A fifo, a folder and a missing path fail before any callback.
    EXPECT_FALSE(ReadFileBlocks(Path(name), [](std::string_view) { return true; })) << name;
  }

  // A limit beyond one block reads on to the end; a file one byte over it
  // is refused.
  const FileRead whole = ReadAll(Path("large"), bytes.size());
  EXPECT_EQ(whole.status, FileRead::kRead);
  EXPECT_EQ(whole.bytes, bytes);
  // A limit one byte short of the size refuses the file outright rather than truncating it.
  EXPECT_EQ(ReadAll(Path("large"), bytes.size() - 1).status, FileRead::kUnreadable);
}

TEST_F(FileIoTest, OpenOwnFileRefusesWhatIsNotOurOneNamedFile) {
  test::WriteFileBytes(Path("other"), "keep me");
  // The hard link gives "other" a link count of two and the symlink points at it. OpenOwnFile
  // refuses both and the fifo even with O_CREAT, so nothing reaches "other".
  ASSERT_EQ(link(Path("other").c_str(), Path("hard").c_str()), 0);
  ASSERT_EQ(symlink(Path("other").c_str(), Path("soft").c_str()), 0);
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  for (const char* name : {"hard", "soft", "fifo"}) {
    EXPECT_FALSE(OpenOwnFile(Path(name), O_WRONLY | O_CREAT).is_open()) << name;
  }
  EXPECT_EQ(test::ReadFileBytes(Path("other")), "keep me");

  // A new name is created with the given mode, and its descriptor works with WriteAll.
  const Fd created = OpenOwnFile(Path("new"), O_WRONLY | O_CREAT, 0600);
  ASSERT_TRUE(created.is_open());
  EXPECT_TRUE(WriteAll(created.get(), "mine"));
  EXPECT_EQ(test::ReadFileBytes(Path("new")), "mine");
}

TEST_F(FileIoTest, AReplacementDroppedBeforeItsCommitLeavesTheTargetAndNoTemporary) {
  test::WriteFileBytes(Path("target"), "old");
  {
    // The write goes to a temporary beside the target. Leaving the scope without a commit discards
    // it.
    AtomicReplace replace(Path("target"));
    ASSERT_TRUE(replace.is_open());
    EXPECT_TRUE(replace.Write("new"));
  }
  EXPECT_EQ(test::ReadFileBytes(Path("target")), "old");
  EXPECT_EQ(OtherNames({"target"}), std::vector<std::string>{});

  // ReplaceFile writes and commits in one call and applies the given mode.
  EXPECT_TRUE(ReplaceFile(Path("target"), "new", 0640));
  EXPECT_EQ(test::ReadFileBytes(Path("target")), "new");
  EXPECT_EQ(fs::status(Path("target")).permissions(), fs::perms(0640));
  EXPECT_EQ(OtherNames({"target"}), std::vector<std::string>{});
}

// A writer killed between its temporary file and the rename leaves an
// orphan; the next replacement of the same target removes it.
TEST_F(FileIoTest, TheNextReplacementRemovesTheTemporaryOfAKilledWriter) {
  test::WriteFileBytes(Path("target"), "old");
  // The child writes into a replacement and dies by SIGKILL. No destructor runs, so its temporary
  // stays on disk.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    AtomicReplace replace(Path("target"));
    replace.Write("half of it");
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status));
  // The one extra name is the orphaned temporary; the target still holds its old bytes.
  ASSERT_EQ(OtherNames({"target"}).size(), 1u);
  EXPECT_EQ(test::ReadFileBytes(Path("target")), "old");

  // The next replacement of the same target clears the orphan.
  EXPECT_TRUE(ReplaceFile(Path("target"), "new", 0644));
  EXPECT_EQ(test::ReadFileBytes(Path("target")), "new");
  EXPECT_EQ(OtherNames({"target"}), std::vector<std::string>{});
}

TEST_F(FileIoTest, AReplacementTakesTheNameNotTheFileBehindIt) {
  test::WriteFileBytes(Path("other"), "keep me");
  // "target" is a second hard link to "other". Replacing must put a new file at the name rather
  // than write into the shared file.
  ASSERT_EQ(link(Path("other").c_str(), Path("target").c_str()), 0);
  EXPECT_TRUE(ReplaceFile(Path("target"), "new", 0644));
  EXPECT_EQ(test::ReadFileBytes(Path("target")), "new");
  EXPECT_EQ(test::ReadFileBytes(Path("other")), "keep me");
}

// A file made once is linked into place: whatever already has its name
// stays, and no temporary is left either way.
TEST_F(FileIoTest, ANewFileNeverTakesTheNameOfWhatIsThere) {
  test::WriteFileBytes(Path("file"), "old");
  ASSERT_EQ(symlink(Path("nowhere").c_str(), Path("dangling").c_str()), 0);
  for (const char* name : {"file", "dangling"}) {
    AtomicReplace make(Path(name));
    ASSERT_TRUE(make.Write("new"));
    // errno is cleared so the check below sees the value left by the failed commit.
    errno = 0;
    // A dangling symlink counts as taken. It is not followed to create "nowhere".
    EXPECT_FALSE(make.CommitNew(0644)) << name;
    EXPECT_EQ(errno, EEXIST) << name;
  }
  EXPECT_EQ(test::ReadFileBytes(Path("file")), "old");
  EXPECT_TRUE(fs::is_symlink(Path("dangling")));
  EXPECT_FALSE(fs::exists(Path("nowhere")));

  AtomicReplace make(Path("made"));
  ASSERT_TRUE(make.Write("new"));
  EXPECT_TRUE(make.CommitNew(0644));
  EXPECT_EQ(test::ReadFileBytes(Path("made")), "new");
  EXPECT_EQ(fs::status(Path("made")).permissions(), fs::perms(0644));
  // A link count of one shows the temporary name was removed after the file was linked into place.
  EXPECT_EQ(fs::hard_link_count(Path("made")), 1u);
  EXPECT_EQ(OtherNames({"file", "dangling", "made"}), std::vector<std::string>{});
}

// A bare name is a file of the current folder, which is the folder flushed.
TEST_F(FileIoTest, ABareNameIsWrittenInTheCurrentFolder) {
  const fs::path before = fs::current_path();
  // Results are stored first and the folder is restored before any expectation runs.
  fs::current_path(folder_);
  const bool replaced = ReplaceFile("target", "new", 0600);
  AtomicReplace make("made");
  const bool made = make.Write("once") && make.CommitNew(0600);
  fs::current_path(before);
  EXPECT_TRUE(replaced);
  EXPECT_TRUE(made);
  EXPECT_EQ(test::ReadFileBytes(Path("target")), "new");
  EXPECT_EQ(test::ReadFileBytes(Path("made")), "once");
  EXPECT_EQ(OtherNames({"target", "made"}), std::vector<std::string>{});
}

TEST_F(FileIoTest, LinkTargetFollowsLinksOnly) {
  test::WriteFileBytes(Path("real"), "x");
  ASSERT_EQ(symlink(Path("real").c_str(), Path("link").c_str()), 0);
  ASSERT_EQ(symlink(Path("nowhere").c_str(), Path("dangling").c_str()), 0);
  // A link resolves to its target's canonical path. A plain or missing path comes back unchanged,
  // and a dangling link gives nullopt.
  EXPECT_EQ(LinkTarget(Path("link")), fs::canonical(Path("real")).string());
  EXPECT_EQ(LinkTarget(Path("real")), Path("real"));
  EXPECT_EQ(LinkTarget(Path("missing")), Path("missing"));
  EXPECT_EQ(LinkTarget(Path("dangling")), std::nullopt);
}

}  // namespace
}  // namespace qiv
