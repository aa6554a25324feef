/*
 * Derives every installation path by joining the environment's roots with product strings, so the
 * same roots give the same paths.
 */
#include "config/places.h"

#include "config/product_strings.h"

namespace qiv {
namespace {

// With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the file name:
// "/a/b.exe" gives "b.exe", and "b.exe" stays "b.exe".
std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The program's name without an extension, as its per-user profile is named.
std::string ProgramName(const std::string& executable) {
  std::string program = FileNameOf(executable);
  // Only the last extension goes, and a leading dot is kept: "a.b.exe" gives "a.b", ".run" stays
  // ".run", and "run" stays "run".
  if (const auto dot = program.rfind('.'); dot != std::string::npos && dot > 0) program.resize(dot);
  return program;
}

}  // namespace

Places MakePlaces(const PlaceRoots& roots) {
  const std::string root = LoadProductString(kIdsDataRoot);
  const std::string game = LoadProductString(kIdsGameCode);
  Places places;
  places.app_data = roots.data_home;
  // With data home "/h", the product strings give data "/h/qiv/jorv/"; the paths built from data
  // rely on its trailing slash.
  places.data = places.app_data + "/" + root + "/" + game + "/";
  places.res = places.data + "res";
  places.settings_file = places.data + LoadProductString(kIdsSettingsFile);
  places.update_log = places.res + "/update.log";
  places.defaults_leftover = places.res + "/data.zip";
  places.cache = places.app_data + "/cache";
  // The update file name string starts with its own slash, so no separator is added here; the
  // uninstaller copy's string does the same.
  places.update_download = places.cache + LoadProductString(kIdsUpdateFileName);
  places.uninstaller_copy = places.app_data + LoadProductString(kIdsUninstallerCopy);
  places.running_executable = roots.running_executable;
  places.installed_executable = places.data + FileNameOf(roots.running_executable);
  places.web_data = places.data + "web/";
  places.host_web_data = places.data + "host-web/";
  places.web_caches = roots.cache_home + "/" + root + "/" + game + "/";
  places.web_cache = places.web_caches + "launcher/";
  places.host_web_cache = places.web_caches + "game-host/";
  places.old_web_cache = places.data + "web-cache/";
  places.old_host_web_cache = places.data + "host-web-cache/";
  places.desktop = roots.desktop;
  places.programs = roots.programs;
  places.menu_platform_folder = places.programs + "/" + LoadProductString(kIdsMenuFolder);
  places.menu_group = places.menu_platform_folder + "/" + LoadProductString(kIdsGameTitle);
  places.icon_theme = places.app_data + "/icons/hicolor";
  places.machine_store = roots.machine_store;
  places.profile = roots.config_home + "/" + kUninstallEntryName + "/" + ProgramName(roots.running_executable) + ".ini";
  return places;
}

}  // namespace qiv
