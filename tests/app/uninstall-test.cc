#include "app/uninstall.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "config/profile_file.h"
#include "config/zip_builder.h"
#include "support/files.h"
#include "support/install_places.h"

namespace qiv {
namespace {

namespace fs = std::filesystem;

// Original paths of everything in the user's Trash.
std::set<std::string> TrashedPaths() {
  std::set<std::string> paths;
  const fs::path info = fs::path(g_get_user_data_dir()) / "Trash/info";
  if (!fs::exists(info)) return paths;
  for (const auto& entry : fs::directory_iterator(info)) {
    std::istringstream lines(test::ReadFileBytes(entry.path()));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("Path=", 0) != 0) continue;
      char* path = g_uri_unescape_string(line.c_str() + 5, nullptr);
      if (path) paths.insert(path);
      g_free(path);
    }
  }
  return paths;
}

// An installation as the installer leaves it, in the test's own home: the
// Trash is the home's, so everything lives on the home's file system.
class UninstallTest : public test::InstallPlacesTest {
 protected:
  void SetUp() override {
    MakePlaces(g_get_user_data_dir(), "uninstall");
    fs::copy_file(QIV_ECHO_ARGV0, places_.running_executable);
    InstallLauncher(
        places_, {testing_zip::BuildZip({{"systemset.ini", "[Start]\r\nfirststart=1\r\n"}, {"uninstall.ico", "icon"}}),
                  {{16, "small"}, {256, "large"}}});
    ASSERT_TRUE(fs::exists(Installed()));
  }
};

TEST_F(UninstallTest, TheRemovalStageLeavesOnlyWhatStays) {
  RemoveInstallation("-u " + Installed().string(), places_);

  const std::set<std::string> trashed = TrashedPaths();
  for (const fs::path& item :
       {DesktopEntry(), GameEntry(), UninstallEntry(), Data() / "res", Group(), Group().parent_path()}) {
    EXPECT_FALSE(fs::exists(item)) << item;
    EXPECT_TRUE(trashed.count(item.string())) << item << " is not in the Trash";
  }
  // The executable and the icon the entries named are deleted outright; the
  // icon theme's folders, shared with other programs, stay.
  const fs::path icons = fs::path(places_.app_data) / "icons/hicolor";
  for (const char* size : {"16x16", "256x256"}) {
    EXPECT_FALSE(fs::exists(icons / size / "apps/qiv_jorv.png")) << size;
    EXPECT_TRUE(fs::is_directory(icons / size / "apps")) << size;
  }
  EXPECT_FALSE(fs::exists(Installed()));
  EXPECT_FALSE(trashed.count(Installed().string()));
  // What stays: the data folder and its parent, the applications folder, the
  // profile copy of the uninstall values, and the machine entry, which the
  // confirmation stage deletes.
  EXPECT_TRUE(fs::is_directory(Data()));
  EXPECT_TRUE(fs::is_empty(Data()));
  EXPECT_TRUE(fs::is_directory(places_.programs));
  EXPECT_EQ(ReadProfileString(places_.profile, "qivVaelor", "Path", ""), Installed().string());
  EXPECT_TRUE(fs::exists(MachineEntry()));
}

TEST_F(UninstallTest, AMenuGroupThatStillHoldsAFileStaysWithItsParent) {
  test::WriteFileBytes(Group() / "notes.txt", "mine");
  RemoveInstallation("-u " + Installed().string(), places_);
  EXPECT_FALSE(fs::exists(GameEntry()));
  EXPECT_EQ(test::ReadFileBytes(Group() / "notes.txt"), "mine");
  EXPECT_TRUE(fs::is_directory(Group().parent_path()));
}

TEST_F(UninstallTest, APathWithSpacesDeletesExactlyThatFile) {
  const fs::path folder = root_ / "my games";
  fs::create_directories(folder / "res");
  test::WriteFileBytes(folder / "qiv jorv", "the program");
  test::WriteFileBytes(folder / "qiv", "a neighbour");
  test::WriteFileBytes(root_ / "my", "another neighbour");
  RemoveInstallation("-u " + (folder / "qiv jorv").string(), places_);
  EXPECT_FALSE(fs::exists(folder / "qiv jorv"));
  EXPECT_FALSE(fs::exists(folder / "res"));
  EXPECT_EQ(test::ReadFileBytes(folder / "qiv"), "a neighbour");
  EXPECT_EQ(test::ReadFileBytes(root_ / "my"), "another neighbour");
}

TEST_F(UninstallTest, ShortOrMissingPathsRemoveOnlyTheEntries) {
  for (const std::string line : {"-u", "-u ", "-u /nonexistent/qiv_jorv"}) {
    RemoveInstallation(line, places_);
  }
  EXPECT_FALSE(fs::exists(DesktopEntry()));
  EXPECT_TRUE(fs::exists(Installed()));
  EXPECT_TRUE(fs::exists(Data() / "res"));
}

TEST(UninstallQuestionTest, NamesTheGame) {
  EXPECT_STREQ(kUninstallTitle, "卸载");
  EXPECT_EQ(UninstallQuestion(), "您是否确认卸载《Vaelor》？");
}

TEST_F(UninstallTest, TheConfirmedStageStartsTheCopyAndDeletesTheMachineEntry) {
  const fs::path echo = root_ / "echo.txt";
  setenv("QIV_ECHO_FILE", echo.c_str(), 1);
  places_.running_executable = Installed().string();
  const int pid = StartRemovalStage(places_);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // The copy got its run permission and was started with the whole command
  // line as its only argument.
  const fs::path copy = root_ / "data/cache/q7jorvtmpu.exe";
  EXPECT_EQ(test::ReadFileBytes(copy), test::ReadFileBytes(Installed()));
  EXPECT_EQ(fs::status(copy).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  EXPECT_EQ(test::ReadFileBytes(echo), "1\n-u " + Installed().string() + "\n");
  EXPECT_FALSE(fs::exists(MachineEntry()));
  // Nothing else is touched by this stage.
  EXPECT_TRUE(fs::exists(DesktopEntry()));
  EXPECT_TRUE(fs::exists(Installed()));
  EXPECT_EQ(ReadProfileString(places_.profile, "qivVaelor", "Path", ""), Installed().string());
}

TEST_F(UninstallTest, ACopyThatCannotStartKeepsTheMachineEntry) {
  // The cache folder's name is taken by a file, so no copy can be made.
  test::WriteFileBytes(root_ / "data/cache", "in the way");
  places_.running_executable = Installed().string();
  EXPECT_EQ(StartRemovalStage(places_), -1);
  EXPECT_TRUE(fs::exists(MachineEntry()));
  EXPECT_TRUE(fs::exists(Installed()));
}

}  // namespace
}  // namespace qiv
