/*
 * Checks every path that MakePlaces and the test helpers build, field by field, against paths
 * built here from the environment's XDG folders. It also checks that naming the places creates
 * nothing on disk. Each Field pairs a label with the actual and the expected path, and
 * ExpectFields reports each mismatch under its label.
 */
#include "config/places.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "config/settings.h"
#include "platform/files/machine_store.h"
#include "platform/processes/process.h"
#include "support/places.h"

namespace qiv {
namespace {

namespace fs = std::filesystem;

struct Field {
  const char* name;
  std::string actual, expected;
};

void ExpectFields(const std::vector<Field>& fields) {
  for (const Field& f : fields) EXPECT_EQ(f.actual, f.expected) << f.name;
}

// The session's places are exactly the paths the launcher has always used,
// trailing and doubled slashes included: files of earlier builds and the
// player's settings are found there.
TEST(PlacesTest, TheSessionsPlacesAreTheOnesAlwaysUsed) {
  // The isolated runner sets the XDG variables read below. Building a std::string from a null
  // getenv result would be undefined.
  ASSERT_NE(std::getenv("QIV_TEST_ROOT"), nullptr) << "run through tests/support/run-isolated.sh";
  const std::string data_home = std::getenv("XDG_DATA_HOME");
  const std::string cache_home = std::getenv("XDG_CACHE_HOME");
  // GLib's config folder falls back to a folder in the home directory when XDG_CONFIG_HOME is
  // unset, so it is asked directly instead of the variable.
  const std::string config_home = g_get_user_config_dir();
  const Places places = test::HomePlaces();
  // data ends in a slash, so the fields below it are appended without one.
  const std::string data = data_home + "/qiv/jorv/";
  // app_data is listed twice: it must equal both AppDataFolder() and XDG_DATA_HOME.
  // installed_executable takes this test program's own file name.
  ExpectFields({
      {"app_data", places.app_data, AppDataFolder()},
      {"app_data", places.app_data, data_home},
      {"data", places.data, data},
      {"res", places.res, data + "res"},
      {"settings_file", places.settings_file, data + "res//systemset.ini"},
      {"update_log", places.update_log, data + "res/update.log"},
      {"defaults_leftover", places.defaults_leftover, data + "res/data.zip"},
      {"cache", places.cache, data_home + "/cache"},
      {"update_download", places.update_download, data_home + "/cache/q7jorvtmp.exe"},
      {"uninstaller_copy", places.uninstaller_copy, data_home + "/cache/q7jorvtmpu.exe"},
      {"running_executable", places.running_executable, ExecutablePath()},
      {"installed_executable", places.installed_executable, data + "places-test"},
      {"web_data", places.web_data, data + "web/"},
      {"host_web_data", places.host_web_data, data + "host-web/"},
      {"web_caches", places.web_caches, cache_home + "/qiv/jorv/"},
      {"web_cache", places.web_cache, cache_home + "/qiv/jorv/launcher/"},
      {"host_web_cache", places.host_web_cache, cache_home + "/qiv/jorv/game-host/"},
      {"old_web_cache", places.old_web_cache, data + "web-cache/"},
      {"old_host_web_cache", places.old_host_web_cache, data + "host-web-cache/"},
      {"desktop", places.desktop.value_or("none"), DesktopFolder().value_or("none")},
      {"programs", places.programs, data_home + "/applications"},
      {"menu_platform_folder", places.menu_platform_folder, data_home + "/applications/qiv"},
      {"menu_group", places.menu_group, data_home + "/applications/qiv/Vaelor"},
      {"icon_theme", places.icon_theme, data_home + "/icons/hicolor"},
      {"machine_store", places.machine_store, MachineStoreFolder()},
      {"profile", places.profile, config_home + "/qivVaelor/places-test.ini"},
  });
  // Asking the session changed nothing on disk.
  EXPECT_FALSE(fs::exists(places.programs));
  // Neither the menu folder nor the data folder was made by building the places.
  EXPECT_FALSE(fs::exists(places.data));
}

// Places below any roots, as tests and tools make them; making them reads and
// creates nothing, not even the folder of menu entries.
TEST(PlacesTest, PlacesBelowOtherRootsAreOnlyNamed) {
  ASSERT_NE(std::getenv("QIV_TEST_ROOT"), nullptr) << "run through tests/support/run-isolated.sh";
  // The root has a space in its name and is never created.
  const fs::path root = fs::path(std::getenv("QIV_TEST_ROOT")) / "not made";
  const Places places = test::PlacesUnder(root);
  const std::string r = root.string();
  ExpectFields({
      {"data", places.data, r + "/data/qiv/jorv/"},
      {"settings_file", places.settings_file, r + "/data/qiv/jorv/res//systemset.ini"},
      {"update_log", places.update_log, r + "/data/qiv/jorv/res/update.log"},
      {"cache", places.cache, r + "/data/cache"},
      {"update_download", places.update_download, r + "/data/cache/q7jorvtmp.exe"},
      {"uninstaller_copy", places.uninstaller_copy, r + "/data/cache/q7jorvtmpu.exe"},
      {"installed_executable", places.installed_executable, r + "/data/qiv/jorv/qiv_jorv"},
      {"web_cache", places.web_cache, r + "/cache/qiv/jorv/launcher/"},
      {"desktop", places.desktop.value_or("none"), r + "/desktop"},
      {"menu_group", places.menu_group, r + "/data/applications/qiv/Vaelor"},
      {"machine_store", places.machine_store, r + "/store"},
      {"profile", places.profile, r + "/config/qivVaelor/qiv_jorv.ini"},
  });
  // PlacesUnder created not even the root.
  EXPECT_FALSE(fs::exists(root));

  // A program name with an extension keeps it in the installed copy only.
  PlaceRoots roots;
  roots.data_home = "/d";
  roots.config_home = "/c";
  roots.running_executable = "/downloads/qiv_jorv.exe";
  // Only the installed copy keeps the .exe extension; the profile takes the bare name, giving
  // qiv_jorv.ini.
  const Places named = MakePlaces(roots);
  EXPECT_EQ(named.installed_executable, "/d/qiv/jorv/qiv_jorv.exe");
  EXPECT_EQ(named.profile, "/c/qivVaelor/qiv_jorv.ini");
  // No desktop root is given, so desktop stays empty.
  EXPECT_FALSE(named.desktop);
}

}  // namespace
}  // namespace qiv
