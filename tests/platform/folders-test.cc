/*
 * Tests the folder and process helpers against the fresh home and root that run-isolated.sh
 * provides, read from HOME and QIV_TEST_ROOT. The data, cache, config, desktop and programs
 * folders derive from HOME and the XDG variables, and a relative XDG_DATA_HOME is ignored. The
 * runtime folder is used only while private; otherwise a private one is made. Tests that change
 * XDG_DATA_HOME set it back to HOME/.local/share at the end. The process tests cover joining and
 * splitting command lines, and starting a program that receives its whole command line as one
 * argv[0].
 */
#include "platform/files/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/processes/process.h"

namespace qiv {
namespace {

namespace fs = std::filesystem;

// Runs in the fresh home the test wrapper makes; each test may change the
// environment it reads.
class FoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* root = std::getenv("QIV_TEST_ROOT");
    // A fatal failure in SetUp skips the test body, so nothing runs outside the isolated home.
    ASSERT_NE(root, nullptr) << "run through tests/support/run-isolated.sh";
    root_ = root;
    home_ = std::getenv("HOME");
  }
  std::string root_, home_;
};

TEST_F(FoldersTest, AppDataFollowsXdgDataHome) {
  EXPECT_EQ(AppDataFolder(), home_ + "/.local/share");
  // A relative value falls back to HOME/.local/share, as an unset one does.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(AppDataFolder(), home_ + "/.local/share");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(AppDataFolder(), home_ + "/.local/share");
  // Left set to the default, so later tests read the same folder.
  setenv("XDG_DATA_HOME", (home_ + "/.local/share").c_str(), 1);
}

TEST_F(FoldersTest, DesktopAndProgramsFolders) {
  EXPECT_EQ(DesktopFolder(), home_ + "/Desktop");
  EXPECT_EQ(ProgramsFolder(), home_ + "/.local/share/applications");
  // Unlike CurrentPlaceRoots, ProgramsFolder creates the folder it names.
  EXPECT_TRUE(fs::is_directory(home_ + "/.local/share/applications"));
}

TEST_F(FoldersTest, TheSessionsRootsAreOnlyRead) {
  const PlaceRoots roots = CurrentPlaceRoots();
  EXPECT_EQ(roots.data_home, home_ + "/.local/share");
  EXPECT_EQ(roots.cache_home, home_ + "/.cache");
  EXPECT_EQ(roots.config_home, home_ + "/.config");
  EXPECT_EQ(roots.desktop, home_ + "/Desktop");
  EXPECT_EQ(roots.programs, home_ + "/.local/share/applications");
  EXPECT_EQ(roots.running_executable, ExecutablePath());
  EXPECT_FALSE(roots.machine_store.empty());
  // Unlike ProgramsFolder(), naming the programs folder does not make it.
  const std::string fresh = root_ + "/fresh-data";
  setenv("XDG_DATA_HOME", fresh.c_str(), 1);
  EXPECT_EQ(CurrentPlaceRoots().programs, fresh + "/applications");
  // CurrentPlaceRoots only derives paths: the fresh data folder is not created.
  EXPECT_FALSE(fs::exists(fresh));
  setenv("XDG_DATA_HOME", (home_ + "/.local/share").c_str(), 1);
}

TEST_F(FoldersTest, DesktopAndPrograms) {
  // The runtime folder under the root comes back with a trailing slash.
  EXPECT_EQ(TempFolder(), root_ + "/run/");

  // A runtime folder others could read is not used; a private one is made.
  chmod((root_ + "/run").c_str(), 0755);
  // Once the runtime folder is readable by others (0755), TempFolder gives another path. That
  // folder ends in a slash, is owned by this user and has mode 0700.
  const auto fallback = TempFolder();
  ASSERT_TRUE(fallback);
  EXPECT_NE(*fallback, root_ + "/run/");
  EXPECT_EQ(fallback->back(), '/');
  struct stat st;
  ASSERT_EQ(lstat(fallback->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  // The runtime folder is made private again for any later use.
  chmod((root_ + "/run").c_str(), 0700);
}

TEST_F(FoldersTest, EnsureFolderTreeMakesEveryLevelWithItsMode) {
  const std::string top = root_ + "/tree-test";
  // Every level made gets the given mode, not just the last.
  EXPECT_TRUE(EnsureFolderTree(top + "/a/b", 0700));
  for (const std::string& folder : {top, top + "/a", top + "/a/b"}) {
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
  // An existing tree counts as success.
  EXPECT_TRUE(EnsureFolderTree(top + "/a/b", 0755));  // already there
  std::ofstream(top + "/file") << "x";
  // A file in the way fails, whether it is the last level or a parent.
  EXPECT_FALSE(EnsureFolderTree(top + "/file", 0755));
  EXPECT_FALSE(EnsureFolderTree(top + "/file/below", 0755));
}

TEST_F(FoldersTest, FileFactsFollowLinks) {
  const std::string folder = root_ + "/facts-test";
  fs::create_directories(folder);
  std::ofstream(folder + "/five") << "12345";
  chmod((folder + "/five").c_str(), 0640);
  fs::create_symlink(folder + "/five", folder + "/link");
  fs::create_symlink(folder + "/missing", folder + "/dangling");
  for (const char* name : {"/five", "/link"}) {
    // Links are followed: the link reports the regular file's size and mode. A dangling or missing
    // path gives no facts.
    const auto facts = FileFactsOf(folder + name);
    ASSERT_TRUE(facts) << name;
    EXPECT_TRUE(facts->regular) << name;
    EXPECT_EQ(facts->size, 5u) << name;
    EXPECT_EQ(facts->mode & 0777, 0640u) << name;
  }
  const auto of_folder = FileFactsOf(folder);
  ASSERT_TRUE(of_folder);
  EXPECT_FALSE(of_folder->regular);
  EXPECT_TRUE(S_ISDIR(of_folder->mode));
  EXPECT_FALSE(FileFactsOf(folder + "/dangling"));
  EXPECT_FALSE(FileFactsOf(folder + "/missing"));
}

TEST_F(FoldersTest, IsFolderEmpty) {
  const std::string folder = root_ + "/empty-test";
  // A missing folder counts as empty; hidden files and subfolders count as content.
  EXPECT_TRUE(IsFolderEmpty(folder));  // missing
  fs::create_directories(folder);
  EXPECT_TRUE(IsFolderEmpty(folder));
  std::ofstream(folder + "/.hidden") << "x";
  EXPECT_FALSE(IsFolderEmpty(folder));
  fs::remove(folder + "/.hidden");
  fs::create_directories(folder + "/sub");
  EXPECT_FALSE(IsFolderEmpty(folder));
}

TEST(ProcessTest, CommandLineHelpers) {
  const char* argv[] = {"/opt/my games/qiv_jorv", "-u", nullptr};
  // The first argc entries are joined with single spaces and no quoting, so the space inside the
  // path stays bare. An argc of zero gives an empty string.
  EXPECT_EQ(JoinCommandLine(2, argv), "/opt/my games/qiv_jorv -u");
  EXPECT_EQ(JoinCommandLine(0, argv), "");
  // A quoted first word is taken whole; an unquoted one ends at the first space.
  EXPECT_EQ(ProgramOfCommandLine("\"/opt/my games/qiv_jorv\" -frameWnd=1"), "/opt/my games/qiv_jorv");
  EXPECT_EQ(ProgramOfCommandLine("/opt/qiv_jorv -d"), "/opt/qiv_jorv");
  // The base name is that of this test binary.
  EXPECT_EQ(ExecutableBaseName(), "folders-test");
}

TEST(ProcessTest, StartedProgramReadsBackTheWholeCommandLine) {
  const std::string out = std::string(std::getenv("QIV_TEST_ROOT")) + "/argv0";
  setenv("QIV_ECHO_FILE", out.c_str(), 1);
  // The quoted program is followed by arguments containing spaces, plus a trailing space.
  // echo_argv0 writes argc and argv[0]. An argc of 1, with argv[0] equal to the whole line, shows
  // the line was passed unsplit.
  const std::string command_line = std::string("\"") + QIV_ECHO_ARGV0 + "\" -frameWnd=12 -gameurl=http://h/a b ";
  const int pid = StartProcess(command_line);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(out);
  std::string argc, argv0;
  std::getline(in, argc);
  std::getline(in, argv0);
  EXPECT_EQ(argc, "1");
  EXPECT_EQ(argv0, command_line);
  // A missing program and an empty line both give -1 instead of a pid.
  EXPECT_EQ(StartProcess("/no/such/program -x"), -1);
  EXPECT_EQ(StartProcess(""), -1);
}

}  // namespace
}  // namespace qiv
