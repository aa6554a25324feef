#include "config/settings.h"

#include <cstdlib>

#include "config/product_strings.h"
#include "config/profile_file.h"
#include "platform/folders.h"

namespace qiv {

const std::string& GetDataFolder() {
  static const std::string folder =
      AppDataFolder() + "/" + LoadProductString(kIdsDataRoot) + "/" + LoadProductString(kIdsGameCode) + "/";
  return folder;
}

std::string GetInternetCacheFolder() {
  return CacheHomeFolder() + "/" + LoadProductString(kIdsDataRoot) + "/" + LoadProductString(kIdsGameCode) + "/";
}

std::string LauncherWebCacheFolder() { return GetInternetCacheFolder() + "launcher/"; }

std::string GameHostWebCacheFolder() { return GetInternetCacheFolder() + "game-host/"; }

std::string GetCacheFolder() {
  std::string folder = AppDataFolder() + "/cache";
  EnsureFolder(folder);
  return folder;
}

std::string SettingsPath() { return GetDataFolder() + LoadProductString(kIdsSettingsFile); }

std::string ReadSetting(std::string_view section, std::string_view key, std::string_view fallback) {
  return ReadProfileString(SettingsPath(), section, key, fallback);
}

bool WriteSetting(std::string_view section, std::string_view key, std::string_view value) {
  return WriteProfileString(SettingsPath(), section, key, value);
}

long ReadSettingNumber(std::string_view section, std::string_view key, std::string_view fallback) {
  return std::strtol(ReadSetting(section, key, fallback).c_str(), nullptr, 10);
}

}  // namespace qiv
