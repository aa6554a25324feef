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

std::string SettingsPath() { return GetDataFolder() + LoadProductString(kIdsSettingsFile); }

std::string Settings::Read(std::string_view section, std::string_view key, std::string_view fallback) const {
  return ReadProfileString(file_, section, key, fallback);
}

bool Settings::Write(std::string_view section, std::string_view key, std::string_view value) const {
  return WriteProfileString(file_, section, key, value);
}

long Settings::ReadNumber(std::string_view section, std::string_view key, std::string_view fallback) const {
  return std::strtol(Read(section, key, fallback).c_str(), nullptr, 10);
}

std::string ReadSetting(std::string_view section, std::string_view key, std::string_view fallback) {
  return Settings(SettingsPath()).Read(section, key, fallback);
}

bool WriteSetting(std::string_view section, std::string_view key, std::string_view value) {
  return Settings(SettingsPath()).Write(section, key, value);
}

long ReadSettingNumber(std::string_view section, std::string_view key, std::string_view fallback) {
  return Settings(SettingsPath()).ReadNumber(section, key, fallback);
}

}  // namespace qiv
