#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace qiv {

// The launcher's data folder, "<app data>/qiv/jorv/", with its trailing slash.
// Worked out on the first call and kept for the life of the process; the first
// call happens at start-up, before any worker thread exists.
const std::string& GetDataFolder();

// Where the web pages' downloads are cached, "<cache home>/qiv/jorv/" with its
// trailing slash: the launcher's and the game host's caches are sub-folders
// of it, and cleaning the cache empties it. Not created here.
std::string GetInternetCacheFolder();

// The settings file: the data folder followed by "res//systemset.ini".
std::string SettingsPath();

// The settings file at one path. One key per call; the file is read or
// written anew each time. A missing file, section or key reads as fallback.
class Settings {
 public:
  explicit Settings(std::string file) : file_(std::move(file)) {}

  std::string Read(std::string_view section, std::string_view key, std::string_view fallback) const;
  bool Write(std::string_view section, std::string_view key, std::string_view value) const;
  // A value read as a decimal number the way the C library converts text:
  // leading digits only, 0 for text that is not a number.
  long ReadNumber(std::string_view section, std::string_view key, std::string_view fallback) const;

  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

// One key of the settings file per call; the file is read or written anew
// each time. A missing file, section or key reads as fallback.
std::string ReadSetting(std::string_view section, std::string_view key, std::string_view fallback);
bool WriteSetting(std::string_view section, std::string_view key, std::string_view value);

// A setting read as a decimal number the way the C library converts text:
// leading digits only, 0 for text that is not a number.
long ReadSettingNumber(std::string_view section, std::string_view key, std::string_view fallback);

}  // namespace qiv
