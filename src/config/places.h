#pragma once

#include <optional>
#include <string>

#include "platform/files/folders.h"

namespace qiv {

// Name of the machine-wide uninstall entry, of the profile section with its
// copy and of the profile's folder.
inline constexpr char kUninstallEntryName[] = "qivVaelor";

// Every file and folder of the installation, named once from the roots the
// environment gives. The strings are exactly the ones the launcher has always
// used, trailing and doubled slashes included: other builds and the player's
// files rely on them. Nothing here is created; the steps that need a folder
// make it.
struct Places {
  std::string app_data;           // the data home, no trailing slash
  std::string data;               // app_data + "/qiv/jorv/"
  std::string res;                // data + "res", no trailing slash
  std::string settings_file;      // data + "res//systemset.ini"
  std::string update_log;         // data + "res/update.log"
  std::string defaults_leftover;  // res + "/data.zip", which older builds left behind
  std::string cache;              // app_data + "/cache", no trailing slash
  std::string update_download;    // cache + "/q7jorvtmp.exe"
  std::string uninstaller_copy;   // app_data + "/cache/q7jorvtmpu.exe"
  std::string running_executable;
  std::string installed_executable;    // data + the running executable's file name
  std::string web_data;                // data + "web/"
  std::string host_web_data;           // data + "host-web/"
  std::string web_caches;              // cache home + "/qiv/jorv/": cleaning the cache empties it
  std::string web_cache;               // web_caches + "launcher/"
  std::string host_web_cache;          // web_caches + "game-host/"
  std::string old_web_cache;           // data + "web-cache/", where earlier builds kept it
  std::string old_host_web_cache;      // data + "host-web-cache/"
  std::optional<std::string> desktop;  // nothing when there is no desktop folder
  std::string programs;                // folder of menu entries
  std::string menu_platform_folder;    // programs + "/qiv"
  std::string menu_group;              // programs + "/qiv/Vaelor"
  std::string icon_theme;              // app_data + "/icons/hicolor"
  std::string machine_store;           // machine-wide uninstall entries
  std::string profile;                 // config home + "/qivVaelor/<program name>.ini"
};

// The places below roots. Pure: it reads and creates nothing.
Places MakePlaces(const PlaceRoots& roots);

}  // namespace qiv
