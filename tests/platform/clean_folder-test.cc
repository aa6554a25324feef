/*
 * Tests CleanFolder and RemoveFolder on a real cache folder. The tree is emptied depth first and
 * the top folder is kept. Entries named desktop.ini in any letter case are kept, along with the
 * folders that hold them. Read-only entries are made writable and removed, and links are deleted
 * without being followed. Paths that cannot be cleaned, and mounts left whole, make the call
 * answer false. Each test gets its own folders under QIV_TEST_ROOT, and the fixture collects the
 * "qiv" debug log lines written while cleaning so tests can check them.
 */
#include "platform/files/clean_folder.h"

#include <fcntl.h>
#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/mounts.h"

namespace qiv {
namespace {

// Runs at static initialisation, before any test. Its answer decides whether the mount test can
// make mounts or must skip.
const bool kOwnMounts = test::EnterOwnMountNamespace();

namespace fs = std::filesystem;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

// A cache folder in the test's fresh home, with the debug lines written
// while it is cleaned.
class CleanFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* root = std::getenv("QIV_TEST_ROOT");
    ASSERT_NE(root, nullptr) << "run through tests/support/run-isolated.sh";
    // The test's own name keeps each test's folders apart. outside_ is a sibling of the cache
    // folder, so nothing in it lies under top_.
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    top_ = std::string(root) + "/" + test + "/cache/qiv/jorv";
    outside_ = std::string(root) + "/" + test + "/outside";
    fs::create_directories(top_);
    fs::create_directories(outside_);
    // Only DEBUG messages of the "qiv" domain are captured. The lambda captures nothing, so it
    // converts to the plain function pointer GLib wants, and it reaches lines_ through the
    // user-data pointer.
    handler_ = g_log_set_handler(
        "qiv", G_LOG_LEVEL_DEBUG,
        [](const gchar*, GLogLevelFlags, const gchar* message, gpointer lines) {
          static_cast<std::vector<std::string>*>(lines)->push_back(message);
        },
        &lines_);
  }
  // The handler points at this fixture's lines_, so it must go before the fixture does.
  void TearDown() override { g_log_remove_handler("qiv", handler_); }

  void Write(const std::string& relative, const std::string& text = "x") {
    const fs::path path = fs::path(top_) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  // symlink_status looks at the entry itself, so a link counts even when it dangles or its target
  // is gone.
  bool Exists(const std::string& relative) const { return fs::exists(fs::symlink_status(fs::path(top_) / relative)); }

  std::string top_, outside_;
  std::vector<std::string> lines_;
  guint handler_ = 0;
};

TEST_F(CleanFolderTest, EmptiesNestedFoldersDepthFirstAndKeepsTheTop) {
  Write("launcher/WebKitCache/Version 16/Records/ab/Resource/0001");
  Write("launcher/WebKitCache/Version 16/salt");
  Write("game-host/WebKitCache/Version 16/Blobs/blob");
  Write("top-file");
  fs::create_directories(fs::path(top_) / "empty/also-empty");

  // A trailing slash is accepted. The log line below shows top_ without it, so the slash is not
  // repeated in the message.
  ASSERT_TRUE(CleanFolder(top_ + "/"));
  EXPECT_TRUE(fs::is_directory(top_));
  EXPECT_TRUE(fs::is_empty(top_));
  EXPECT_THAT(lines_, Contains("开始清理" + top_ + "文件夹"));
  // One line is logged for each folder entered, with its full path, down to the deepest one.
  EXPECT_THAT(lines_, Contains("开始清理" + top_ + "/launcher/WebKitCache/Version 16/Records/ab/Resource文件夹"));
}

TEST_F(CleanFolderTest, DesktopIniStaysInAnyLetterCaseAndKeepsItsFolders) {
  const std::vector<std::string> kept = {"desktop.ini", "sub/Desktop.INI", "sub/deeper/DESKTOP.ini"};
  for (const auto& name : kept) Write(name);
  Write("sub/gone.dat");
  Write("sub/deeper/gone.dat");
  Write("sub/deeper/desktop.ini.bak");
  fs::create_directories(fs::path(top_) / "Desktop.ini-folder/inner");

  ASSERT_TRUE(CleanFolder(top_));
  for (const auto& name : kept) EXPECT_TRUE(Exists(name)) << name;
  // Only the exact name is kept: "desktop.ini.bak" and "Desktop.ini-folder" both go, while "sub"
  // and "sub/deeper" stay because they hold kept files.
  for (const std::string name :
       {"sub/gone.dat", "sub/deeper/gone.dat", "sub/deeper/desktop.ini.bak", "Desktop.ini-folder"}) {
    EXPECT_FALSE(Exists(name)) << name;
  }
  // A folder named desktop.ini is skipped like a file of that name.
  fs::create_directories(fs::path(top_) / "DeskTop.Ini/inner");
  ASSERT_TRUE(CleanFolder(top_));
  EXPECT_TRUE(Exists("DeskTop.Ini/inner"));
}

TEST_F(CleanFolderTest, ReadOnlyFilesAndFoldersAreMadeWritableAndRemoved) {
  Write("locked/inner/file.dat");
  Write("read-only.dat");
  fs::permissions(fs::path(top_) / "read-only.dat", fs::perms::owner_read);
  // With no permissions on "locked", it can be neither listed nor entered until its mode is
  // changed.
  fs::permissions(fs::path(top_) / "locked/inner/file.dat", fs::perms::none);
  fs::permissions(fs::path(top_) / "locked/inner", fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(fs::path(top_) / "locked", fs::perms::none);

  ASSERT_TRUE(CleanFolder(top_));
  EXPECT_TRUE(fs::is_empty(top_));
  EXPECT_THAT(lines_, Not(Contains(HasSubstr("删除文件"))));
}

// Links are deleted as entries; what they point at, inside or outside the
// folder, is never entered or touched.
TEST_F(CleanFolderTest, LinksAreDeletedNeverFollowed) {
  std::ofstream(outside_ + "/precious.txt") << "keep";
  fs::create_directories(outside_ + "/folder/inner");
  std::ofstream(outside_ + "/folder/inner/precious.txt") << "keep";
  // A link to a folder, a link to a file, a link nested one level down and a dangling link. All
  // four must go as plain entries.
  fs::create_directory_symlink(outside_ + "/folder", fs::path(top_) / "to-folder");
  fs::create_symlink(outside_ + "/precious.txt", fs::path(top_) / "to-file");
  Write("sub/x");
  fs::create_directory_symlink(outside_, fs::path(top_) / "sub/to-outside");
  fs::create_symlink(top_ + "/nowhere", fs::path(top_) / "dangling");

  ASSERT_TRUE(CleanFolder(top_));
  EXPECT_TRUE(fs::is_empty(top_));
  EXPECT_TRUE(fs::exists(outside_ + "/precious.txt"));
  EXPECT_TRUE(fs::exists(outside_ + "/folder/inner/precious.txt"));
  // The file's mode is unchanged, so no permission change went through the link.
  EXPECT_EQ(fs::status(outside_ + "/precious.txt").permissions() & fs::perms::owner_write, fs::perms::owner_write);
}

TEST_F(CleanFolderTest, FoldersThatCannotBeCleanedAnswerFalse) {
  EXPECT_TRUE(CleanFolder(top_)) << "an empty folder is cleaned";
  EXPECT_TRUE(fs::is_directory(top_));
  // A missing path, a plain file and a top that is a link all answer false, and none of them is
  // touched.
  EXPECT_FALSE(CleanFolder(top_ + "/missing"));
  Write("plain-file");
  EXPECT_FALSE(CleanFolder(top_ + "/plain-file"));
  EXPECT_TRUE(Exists("plain-file"));
  // A top folder that is itself a link is not cleaned through it.
  std::ofstream(outside_ + "/precious.txt") << "keep";
  fs::create_directory_symlink(outside_, fs::path(top_) / "link-top");
  EXPECT_FALSE(CleanFolder(top_ + "/link-top"));
  EXPECT_TRUE(fs::exists(outside_ + "/precious.txt"));
}

// Far deeper than the descriptors a process may hold: every level goes, with
// only a few descriptors open at a time.
TEST_F(CleanFolderTest, AChainOfAnyDepthIsEmptiedWithFewDescriptors) {
  constexpr int kDepth = 5000;
  // The chain is built with openat relative to the last folder, holding at most two descriptors.
  // Its full path, over 10000 characters, is longer than PATH_MAX on Linux.
  int fd = open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < kDepth; ++i) {
    ASSERT_EQ(mkdirat(fd, "d", 0755), 0) << i;
    close(openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = next;
    ASSERT_GE(fd, 0) << i;
  }
  close(fd);

  rlimit usual{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &usual), 0);
  rlimit few = usual;
  // Only the soft limit is lowered to 64. A walk that held one descriptor per level would run out
  // long before depth 5000.
  few.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  const bool cleaned = CleanFolder(top_);
  // The usual limit is restored before checking, so a failure does not leave the limit low for
  // later tests.
  setrlimit(RLIMIT_NOFILE, &usual);
  EXPECT_TRUE(cleaned);
  EXPECT_TRUE(fs::is_empty(top_));
}

// What a mount inside the cache shows belongs elsewhere: a bind mount of a
// folder of the same file system and a file system of its own are both left
// whole, and the clean says that something stayed.
TEST_F(CleanFolderTest, MountsInsideAreNeverEntered) {
  for (int i = 0; i < 40; ++i) std::ofstream(outside_ + "/file" + std::to_string(i)) << "keep";
  fs::create_directories(outside_ + "/folder");
  std::ofstream(outside_ + "/folder/inner") << "keep";
  Write("plain/gone.dat");
  fs::create_directories(fs::path(top_) / "deep/bound");
  fs::create_directories(fs::path(top_) / "own-fs");
  if (!kOwnMounts || !test::BindMount(outside_, top_ + "/deep/bound") ||
      !test::MountTmpfs(top_ + "/own-fs", "size=1m")) {
    GTEST_SKIP() << "mounts cannot be made here (they need root and a mount namespace)";
  }
  std::ofstream(top_ + "/own-fs/kept") << "keep";

  // False because the two mounted folders stay, while the ordinary folder "plain" is still
  // removed.
  EXPECT_FALSE(CleanFolder(top_));
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(fs::exists(outside_ + "/file" + std::to_string(i))) << i;
  EXPECT_TRUE(fs::exists(outside_ + "/folder/inner"));
  EXPECT_TRUE(Exists("own-fs/kept"));
  EXPECT_FALSE(Exists("plain"));
  EXPECT_TRUE(Exists("deep/bound"));
  // MNT_DETACH unmounts lazily, so the folders are free for later runs even if something still
  // holds them.
  umount2((top_ + "/deep/bound").c_str(), MNT_DETACH);
  umount2((top_ + "/own-fs").c_str(), MNT_DETACH);
}

TEST_F(CleanFolderTest, RemoveFolderTakesTheFolderToo) {
  Write("old/web-cache/WebKitCache/Version 16/salt");
  // A trailing slash is accepted. The folder itself goes, but its parent stays.
  RemoveFolder(top_ + "/old/web-cache/");
  EXPECT_FALSE(Exists("old/web-cache"));
  EXPECT_TRUE(Exists("old"));
  // One that keeps a desktop.ini stays, as cleaning leaves it.
  Write("kept/desktop.ini");
  // A folder that keeps a desktop.ini is not removed; only its other contents can go.
  RemoveFolder(top_ + "/kept");
  EXPECT_TRUE(Exists("kept/desktop.ini"));
}

}  // namespace
}  // namespace qiv
