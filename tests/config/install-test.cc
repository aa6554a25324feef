/*
 * Tests the launcher's install on its first start and on later starts, using a tree of places made
 * fresh for each test below QIV_TEST_ROOT. Each InstallTest begins with a copy of this test
 * program in a downloads folder as the running build, the shipped defaults archive and two short
 * icon texts. InstallLauncher then runs one or more times. The tests check the files, menu
 * entries, settings keys and profile values it leaves, and how modification times and inode
 * numbers change between runs. They also check how often each lock file is opened, and that a step
 * it cannot do is passed over while the next one runs. ExtractDefaults, VersionNumber and
 * MakeInstallNames are also tested on their own.
 */
#include "config/install.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "config/profile_file.h"
#include "config/zip_builder.h"
#include "platform/files/file_io.h"
#include "platform/processes/process.h"
#include "support/files.h"
#include "support/install_places.h"

namespace qiv {
namespace {

namespace fs = std::filesystem;

// When stat fails, the zeroed struct is returned as it is. A missing file then reads as mode 0,
// inode 0 and time 0, and the comparison that uses it fails instead of this helper.
struct stat Stat(const fs::path& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st;
}

// The shipped archive's members, packed the way the build packs them.
std::string ShippedArchive() {
  // Both members carry the same fixed time. FirstStartCreatesEverything checks that time on the
  // extracted icon, which shows that extraction keeps each member's time.
  return testing_zip::BuildZip(
      {{"systemset.ini", test::ReadFileBytes(QIV_SOURCE_DIR "/res/defaults/systemset.ini"), 1767225600u},
       {"uninstall.ico", test::ReadFileBytes(QIV_UNINSTALL_ICON), 1767225600u}});
}

// This test program carries the launcher's version block, so its copies serve
// as launcher builds; a newer build is one with a raised version.
std::string Build(const std::string& version) {
  std::string bytes = test::ReadFileBytes(ExecutablePath());
  // This is skipped for the build's own version. The search restarts at the replaced spot, so a
  // replacement equal to the searched text would be found again and the loop would never end.
  if (version != "1.0.1.0") {
    for (std::size_t at = 0; (at = bytes.find("FileVersion=1.0.1.0", at)) != std::string::npos;) {
      bytes.replace(at, 19, "FileVersion=" + version);
    }
  }
  return bytes;
}

class InstallTest : public test::InstallPlacesTest {
 protected:
  void SetUp() override {
    MakePlaces(std::getenv("QIV_TEST_ROOT"), "install");
    places_.running_executable = WriteBuild(root_ / "downloads", "1.0.1.0");
    payload_.archive = ShippedArchive();
    payload_.launcher_icons = {{16, "icon of 16"}, {256, "icon of 256"}};
  }

  // This is where the theme finds the launcher's icon of one size. For example, size 16 gives
  // icons/hicolor/16x16/apps/qiv_jorv.png below app_data.
  fs::path IconFile(int size) const {
    return fs::path(places_.app_data) / "icons/hicolor" / (std::to_string(size) + "x" + std::to_string(size)) /
           "apps/qiv_jorv.png";
  }

  std::string WriteBuild(const fs::path& folder, const std::string& version) {
    const fs::path path = folder / "qiv_jorv";
    test::WriteFileBytes(path, Build(version));
    // The build must be runnable. FirstStartCreatesEverything expects the installed copy to keep
    // this 0755 mode.
    fs::permissions(path, fs::perms(0755));
    return path.string();
  }

  // "absent" is the fallback, so a key that is missing is told apart from a key with an empty
  // value.
  std::string Setting(const char* section, const char* key) const {
    return ReadProfileString(Settings(), section, key, "absent");
  }

  // Every file below the test root with its modification time.
  std::map<std::string, timespec> Files() const {
    // A std::map keeps the paths sorted. The list of changed files built from it therefore comes
    // out in sorted order.
    std::map<std::string, timespec> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      if (entry.is_regular_file()) files[entry.path().string()] = Stat(entry.path()).st_mtim;
    }
    return files;
  }

  void AgeAllFiles() const {
    // Both access and modification time go to one fixed old time. Any file the next start writes
    // then stands out by its modification seconds.
    const timespec old[2] = {{946684800, 0}, {946684800, 0}};
    for (const auto& [path, time] : Files()) utimensat(AT_FDCWD, path.c_str(), old, 0);
  }

  InstallPayload payload_;
};

TEST_F(InstallTest, FirstStartCreatesEverything) {
  InstallLauncher(places_, payload_);

  // The executable, copied with its run permission.
  EXPECT_EQ(test::ReadFileBytes(Installed()), test::ReadFileBytes(places_.running_executable));
  EXPECT_EQ(Stat(Installed()).st_mode & 0777, 0755u);

  // The default files, the marker and the consumed first start.
  EXPECT_EQ(test::ReadFileBytes(Data() / "res/uninstall.ico"), test::ReadFileBytes(QIV_UNINSTALL_ICON));
  EXPECT_EQ(Stat(Data() / "res/uninstall.ico").st_mtime, 1767225600);
  // start=1001 is the marker ExtractDefaults leaves in the settings file.
  EXPECT_EQ(Setting("Setting", "start"), "1001");
  EXPECT_EQ(Setting("Start", "firststart"), "0");
  EXPECT_EQ(Setting("Setting", "screentoggle"), "F10");
  EXPECT_EQ(Setting("Info", "rem"), "1");
  const std::string settings = test::ReadFileBytes(Settings());
  // The file must begin with the shipped [Info] section, byte for byte with CRLF line ends. This
  // shows the shipped file was copied first and keys were added after it. rfind at 0 tests for a
  // prefix.
  EXPECT_EQ(settings.rfind("[Info]\r\ncode=\r\npwd=\r\nrem=1\r\n[Setting]\r\n", 0), 0u) << settings;

  // The entries.
  const std::string exec = "Exec=\"" + Installed().string() + "\" ";
  EXPECT_NE(test::ReadFileBytes(DesktopEntry()).find(exec + "1\n"), std::string::npos)
      << test::ReadFileBytes(DesktopEntry());
  EXPECT_NE(test::ReadFileBytes(DesktopEntry()).find("Name=qiv《Vaelor》\n"), std::string::npos);
  EXPECT_NE(test::ReadFileBytes(GameEntry()).find(exec + "1\n"), std::string::npos);
  EXPECT_NE(test::ReadFileBytes(GameEntry()).find("Name=Vaelor\n"), std::string::npos);
  const std::string uninstall = test::ReadFileBytes(UninstallEntry());
  EXPECT_NE(uninstall.find(exec + "-u\n"), std::string::npos) << uninstall;
  EXPECT_NE(uninstall.find("Name=卸载-Vaelor\n"), std::string::npos);
  for (const auto& entry : {DesktopEntry(), GameEntry(), UninstallEntry()}) {
    EXPECT_EQ(Stat(entry).st_mode & 0777, 0755u) << entry;
    const std::string text = test::ReadFileBytes(entry);
    EXPECT_NE(text.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
    // Filed under games, grouped with the running windows, and a themed icon
    // that the theme finds in the player's data folder.
    for (const char* line : {"Icon=qiv_jorv\n", "Categories=Game;RolePlaying;\n", "StartupWMClass=qiv_jorv\n",
                             "Comment=", "Comment[zh_CN]=", "Keywords=", "Keywords[zh_CN]="}) {
      EXPECT_NE(text.find(line), std::string::npos) << entry << " lacks " << line << ":\n" << text;
    }
  }
  EXPECT_NE(test::ReadFileBytes(GameEntry()).find("Comment[zh_CN]=快捷登录Vaelor游戏\n"), std::string::npos);
  EXPECT_NE(uninstall.find("Comment[zh_CN]=卸载Vaelor登录器\n"), std::string::npos);
  EXPECT_EQ(test::ReadFileBytes(IconFile(16)), "icon of 16");
  EXPECT_EQ(test::ReadFileBytes(IconFile(256)), "icon of 256");

  // The uninstall entry and its copy in the profile.
  for (const std::string& file : {MachineEntry().string(), places_.profile}) {
    // The same four values are expected both in the machine store's entry and in the player's
    // profile.
    EXPECT_EQ(ReadProfileString(file, "qivVaelor", "Path", ""), Installed().string()) << file;
    EXPECT_EQ(ReadProfileString(file, "qivVaelor", "DisplayName", ""), "Vaelor");
    EXPECT_EQ(ReadProfileString(file, "qivVaelor", "Publisher", ""), "qiv");
    EXPECT_EQ(ReadProfileString(file, "qivVaelor", "UninstallString", ""), Installed().string() + " -u");
  }
}

// Later starts write nothing that is already as it should be; a menu entry
// that was changed is written again.
TEST_F(InstallTest, LaterStartsFromTheInstalledCopyWriteOnlyWhatChanged) {
  InstallLauncher(places_, payload_);
  // before is used only for its count: the later start must create no new file.
  const auto before = Files();
  const std::string game_entry = test::ReadFileBytes(GameEntry());
  AgeAllFiles();
  // A file counts as touched once its seconds differ from the aged time.
  const auto changed_files = [this] {
    std::vector<std::string> changed;
    for (const auto& [path, time] : Files()) {
      if (time.tv_sec != 946684800) changed.push_back(path);
    }
    return changed;
  };

  // The start now runs from the installed copy, so the versions are equal and nothing is due for
  // copying.
  places_.running_executable = Installed().string();
  InstallLauncher(places_, payload_);
  EXPECT_EQ(changed_files(), std::vector<std::string>{});
  EXPECT_EQ(Files().size(), before.size());

  // The game entry gets an extra Exec line and the icon gets other bytes. Exactly these two must
  // be written back to their first content, and nothing else may be touched.
  std::ofstream(GameEntry(), std::ios::app) << "Exec=/somewhere/else\n";
  test::WriteFileBytes(IconFile(16), "another picture");
  AgeAllFiles();
  InstallLauncher(places_, payload_);
  std::vector<std::string> rewritten = {GameEntry().string(), IconFile(16).string()};
  // changed_files walks a std::map, so its paths are sorted. The expected list is sorted to match.
  std::sort(rewritten.begin(), rewritten.end());
  EXPECT_EQ(changed_files(), rewritten);
  EXPECT_EQ(test::ReadFileBytes(GameEntry()), game_entry);
  EXPECT_EQ(test::ReadFileBytes(IconFile(16)), "icon of 16");
}

TEST_F(InstallTest, DeletedEntriesComeBack) {
  InstallLauncher(places_, payload_);
  places_.running_executable = Installed().string();
  // The profile still holds the right Path, so the machine entry must come back without relying on
  // a wrong profile.
  for (const auto& gone : {DesktopEntry(), GameEntry(), UninstallEntry(), MachineEntry()}) fs::remove(gone);
  // A profile that already holds the right Path does not stop the machine entry.
  InstallLauncher(places_, payload_);
  for (const auto& back : {DesktopEntry(), GameEntry(), UninstallEntry(), MachineEntry()}) {
    EXPECT_TRUE(fs::exists(back)) << back;
  }
  EXPECT_EQ(ReadProfileString(MachineEntry(), "qivVaelor", "UninstallString", ""), Installed().string() + " -u");
}

TEST_F(InstallTest, AnExistingMachineEntryAndAMatchingProfileStayAsTheyAre) {
  // The machine entry is kept even though its Path differs from the installed copy. Only the
  // profile is compared with the installed path.
  test::WriteFileBytes(MachineEntry(), "[qivVaelor]\r\nPath=elsewhere\r\n");
  fs::create_directories(fs::path(places_.profile).parent_path());
  test::WriteFileBytes(places_.profile, "[qivVaelor]\r\nPath=" + Installed().string() + "\r\n");
  InstallLauncher(places_, payload_);
  EXPECT_EQ(test::ReadFileBytes(MachineEntry()), "[qivVaelor]\r\nPath=elsewhere\r\n");
  EXPECT_EQ(test::ReadFileBytes(places_.profile), "[qivVaelor]\r\nPath=" + Installed().string() + "\r\n");

  // A profile pointing elsewhere is rewritten whole.
  test::WriteFileBytes(places_.profile, "[qivVaelor]\r\nPath=elsewhere\r\n");
  // Publisher, which the old profile lacked, is expected afterwards, which shows the profile was
  // written whole.
  InstallLauncher(places_, payload_);
  EXPECT_EQ(ReadProfileString(places_.profile, "qivVaelor", "Path", ""), Installed().string());
  EXPECT_EQ(ReadProfileString(places_.profile, "qivVaelor", "Publisher", ""), "qiv");
}

TEST_F(InstallTest, ANewerBuildReplacesTheInstalledOneAndAnEqualOrOlderOneDoesNot) {
  InstallLauncher(places_, payload_);
  // The inode number stays as long as the installed file is not removed and made anew. The equal
  // build and the older build must both leave it.
  const auto first_inode = Stat(Installed()).st_ino;

  fs::create_directories(root_ / "same");
  places_.running_executable = WriteBuild(root_ / "same", "1.0.1.0");
  InstallLauncher(places_, payload_);
  EXPECT_EQ(Stat(Installed()).st_ino, first_inode);

  fs::create_directories(root_ / "older");
  places_.running_executable = WriteBuild(root_ / "older", "1.0.0.9");
  InstallLauncher(places_, payload_);
  EXPECT_EQ(Stat(Installed()).st_ino, first_inode);

  // The player's own settings survive the new build.
  WriteProfileString(Settings(), "Setting", "screentoggle", "F9");
  fs::create_directories(root_ / "newer");
  places_.running_executable = WriteBuild(root_ / "newer", "1.0.2.0");
  InstallLauncher(places_, payload_);
  EXPECT_EQ(test::ReadFileBytes(Installed()), test::ReadFileBytes(places_.running_executable));
  EXPECT_EQ(FileVersionNumber(Installed().string()), 1020);
  EXPECT_EQ(Stat(Installed()).st_mode & 0777, 0755u);
  EXPECT_EQ(Setting("Setting", "screentoggle"), "F9");
}

TEST_F(InstallTest, AnInstalledFileWithoutVersionIsReplaced) {
  fs::create_directories(Data());
  test::WriteFileBytes(Installed(), "not a program");
  InstallLauncher(places_, payload_);
  EXPECT_EQ(test::ReadFileBytes(Installed()), test::ReadFileBytes(places_.running_executable));
}

// Another process holding the settings file's lock and the profile's holds
// the first start up once per file, not once per key: each lock file is
// opened once, and the start goes on without what could not be written.
TEST_F(InstallTest, HeldLocksAreWaitedForOncePerFile) {
  // The settings path carries a doubled slash (res//systemset.ini). Normalizing it gives a plain
  // parent folder and file name for the watches below.
  const std::string settings = fs::path(Settings()).lexically_normal().string();
  fs::create_directories(fs::path(settings).parent_path());
  fs::create_directories(fs::path(places_.profile).parent_path());
  // This test holds both locks for the whole install run, so every attempt InstallLauncher makes
  // to take them finds them held.
  const FileLock settings_lock(settings), profile_lock(places_.profile);
  ASSERT_TRUE(settings_lock.held() && profile_lock.held());

  // inotify reports every open in the two watched folders. Only opens of the two lock files are
  // counted.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Each watch descriptor is mapped to the lock file name expected in its folder, for example
  // systemset.ini.lock.
  const std::map<int, std::string> locks = {
      {inotify_add_watch(watch, fs::path(settings).parent_path().c_str(), IN_OPEN),
       fs::path(settings).filename().string() + ".lock"},
      {inotify_add_watch(watch, fs::path(places_.profile).parent_path().c_str(), IN_OPEN),
       fs::path(places_.profile).filename().string() + ".lock"},
  };
  // The events are read as they come: the kernel folds an event into an
  // unread one just like it.
  std::atomic<bool> done{false};
  std::thread install([&] {
    InstallLauncher(places_, payload_);
    done = true;
  });
  std::map<std::string, int> opened;
  // The buffer is aligned for inotify_event, so each event's header can be read in place.
  alignas(inotify_event) char buffer[65536];
  // last is set from done before the final poll and read. Events queued just before the install
  // thread ended are still counted, and each pass waits at most 100 ms.
  for (bool last = false; !last;) {
    last = done;
    pollfd ready{watch, POLLIN, 0};
    poll(&ready, 1, 100);
    // The descriptor is non-blocking, so read returns -1 once the queue is empty and the draining
    // loop ends.
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        if (event->len > 0 && locks.count(event->wd) && locks.at(event->wd) == event->name) ++opened[event->name];
        // Each event is a fixed header followed by len bytes of name, so the next event starts
        // after both.
        p += sizeof(inotify_event) + event->len;
      }
    }
  }
  install.join();
  close(watch);
  for (const auto& [wd, name] : locks) EXPECT_EQ(opened[name], 1) << name;
  EXPECT_TRUE(fs::exists(Installed())) << "the start went on";
}

TEST(VersionNumberTest, ComparesDigitStrings) {
  const struct {
    const char* text;
    long long number;
  } cases[] = {
      {"1.0.1.0", 1010}, {"1.0.0.9", 1009},           {"1.0.10.0", 10100}, {"1.1.0.0", 1100},
      {"", 0},           {"None VerSion Supprot", 0}, {"2.0 beta", 20},    {"1.0.1.0x", 1010},
  };
  // Every decimal digit in the text is joined into one number. Text without digits gives 0, and
  // letters are passed over, so "2.0 beta" gives 20.
  for (const auto& c : cases) EXPECT_EQ(VersionNumber(c.text), c.number) << c.text;
  EXPECT_GT(VersionNumber("1.0.10.0"), VersionNumber("1.1.0.0"));
}

class ExtractDefaultsTest : public InstallTest {};

TEST_F(ExtractDefaultsTest, ThePlayersSettingsFileIsKeptAndTheIconReplaced) {
  fs::create_directories(Data() / "res");
  test::WriteFileBytes(Data() / "res/systemset.ini", "[Setting]\r\nscreentoggle=F7\r\n");
  test::WriteFileBytes(Data() / "res/uninstall.ico", "old icon");
  test::WriteFileBytes(Data() / "res/data.zip", "leftover");
  std::string settings = ReadProfileText(Settings());
  // With no marker in the player's file yet, the file is kept and only start=1001 is appended. The
  // icon is replaced from the archive and the leftover data.zip is removed.
  ExtractDefaults(places_, payload_.archive, settings);
  EXPECT_EQ(test::ReadFileBytes(Data() / "res/systemset.ini"), "[Setting]\r\nscreentoggle=F7\r\nstart=1001\r\n");
  // The caller's settings text is updated to match what was written to disk.
  EXPECT_EQ(settings, test::ReadFileBytes(Data() / "res/systemset.ini"));
  EXPECT_EQ(test::ReadFileBytes(Data() / "res/uninstall.ico"), test::ReadFileBytes(QIV_UNINSTALL_ICON));
  EXPECT_FALSE(fs::exists(Data() / "res/data.zip"));
}

TEST_F(ExtractDefaultsTest, TheMarkerStopsEverything) {
  fs::create_directories(Data() / "res");
  // The marker is already in the file, so nothing is extracted and the leftover archive stays.
  test::WriteFileBytes(Data() / "res/systemset.ini", "[Setting]\r\nstart=1001\r\n");
  test::WriteFileBytes(Data() / "res/data.zip", "leftover");
  std::string settings = ReadProfileText(Settings());
  ExtractDefaults(places_, payload_.archive, settings);
  EXPECT_FALSE(fs::exists(Data() / "res/uninstall.ico"));
  EXPECT_TRUE(fs::exists(Data() / "res/data.zip"));
}

// The settings text the caller read is what counts: the file is not read
// again to find the marker.
TEST_F(ExtractDefaultsTest, TheMarkerIsLookedUpInTheTextAlreadyRead) {
  fs::create_directories(Data() / "res");
  // The marker is only in the caller's text; no settings file exists on disk.
  std::string settings = "[Setting]\r\nstart=1001\r\n";
  ExtractDefaults(places_, payload_.archive, settings);
  EXPECT_FALSE(fs::exists(Data() / "res/uninstall.ico"));
  EXPECT_FALSE(fs::exists(Settings()));
  EXPECT_EQ(settings, "[Setting]\r\nstart=1001\r\n");
}

TEST_F(ExtractDefaultsTest, AnArchiveThatCannotBeOpenedStillLeavesTheMarker) {
  // Three archives that cannot be read: none at all, empty bytes, and the shipped archive cut to
  // its first 100 bytes.
  const std::string shipped = *payload_.archive;
  for (const std::optional<std::string>& archive :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional(shipped.substr(0, 100))}) {
    fs::remove_all(Data());
    fs::create_directories(Data());
    std::string settings;
    ExtractDefaults(places_, archive, settings);
    // In each case the file holds only the marker, which by TheMarkerStopsEverything keeps later
    // starts from trying the extraction again.
    EXPECT_EQ(test::ReadFileBytes(Settings()), "[Setting]\r\nstart=1001\r\n");
    EXPECT_EQ(settings, "[Setting]\r\nstart=1001\r\n");
    // No [Start] section comes from the archive, so firststart is not there at all.
    EXPECT_EQ(Setting("Start", "firststart"), "absent");
  }
}

TEST_F(InstallTest, AStepThatCannotBeDoneIsSkippedAndTheNextOneRuns) {
  // The data folder cannot be created: something else holds its name.
  fs::create_directories(root_ / "data");
  test::WriteFileBytes(root_ / "data/qiv", "in the way");
  // No desktop folder, and a menu folder that cannot be written.
  places_.desktop = (root_ / "no-desktop").string();
  test::WriteFileBytes(root_ / "data/applications/qiv", "in the way");

  // Copying the executable, the defaults and the menu entries cannot succeed here, yet the machine
  // entry and the profile must still be written.
  InstallLauncher(places_, payload_);
  // A missing desktop folder is not created.
  EXPECT_FALSE(fs::exists(root_ / "no-desktop"));
  EXPECT_FALSE(fs::exists(GameEntry()));
  EXPECT_EQ(test::ReadFileBytes(root_ / "data/applications/qiv"), "in the way");
  EXPECT_EQ(ReadProfileString(MachineEntry(), "qivVaelor", "Path", ""), Installed().string());
  EXPECT_EQ(ReadProfileString(places_.profile, "qivVaelor", "Path", ""), Installed().string());

  // Once the folders can be had, the next start installs everything.
  fs::remove(root_ / "data/qiv");
  fs::remove(root_ / "data/applications/qiv");
  places_.desktop = (root_ / "desktop").string();
  InstallLauncher(places_, payload_);
  EXPECT_EQ(test::ReadFileBytes(Installed()), test::ReadFileBytes(places_.running_executable));
  EXPECT_TRUE(fs::exists(GameEntry()));
  EXPECT_TRUE(fs::exists(DesktopEntry()));
  EXPECT_EQ(Setting("Start", "firststart"), "0");
}

TEST_F(InstallTest, AStoreThatCannotBeWrittenIsSkipped) {
  // A store folder that does not exist is not created, and the install and the profile go ahead
  // regardless.
  places_.machine_store = (root_ / "no-store").string();
  InstallLauncher(places_, payload_);
  EXPECT_FALSE(fs::exists(root_ / "no-store"));
  EXPECT_TRUE(fs::exists(Installed()));
  EXPECT_EQ(ReadProfileString(places_.profile, "qivVaelor", "Path", ""), Installed().string());
}

TEST(InstallNamesTest, PathsWithSpacesStayUnquotedInTheUninstallCommand) {
  PlaceRoots roots;
  roots.data_home = "/home/a b/.local/share";
  roots.config_home = "/home/a b/.config";
  roots.running_executable = "/tmp/my downloads/qiv_jorv";
  roots.programs = "/home/a b/.local/share/applications";
  // MakePlaces only joins the roots into names, so none of these paths needs to exist.
  const Places places = MakePlaces(roots);
  const InstallNames names = MakeInstallNames(places);
  EXPECT_EQ(places.installed_executable, "/home/a b/.local/share/qiv/jorv/qiv_jorv");
  EXPECT_EQ(names.uninstall_command, "/home/a b/.local/share/qiv/jorv/qiv_jorv -u");
  // The doubled slash is expected here too, as it is for the session's places.
  EXPECT_EQ(places.settings_file, "/home/a b/.local/share/qiv/jorv/res//systemset.ini");
  EXPECT_EQ(places.menu_group, "/home/a b/.local/share/applications/qiv/Vaelor");
  // Only the tail is checked. The profile lies in a qivVaelor folder, named after the running
  // program with .ini.
  EXPECT_EQ(places.profile.substr(places.profile.rfind("/qivVaelor/")), "/qivVaelor/qiv_jorv.ini");
}

}  // namespace
}  // namespace qiv
