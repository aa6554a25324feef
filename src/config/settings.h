#pragma once

#include <string>
#include <string_view>

namespace qiv {

// The launcher's data folder, "<app data>/qiv/jorv/", with its trailing slash.
// Worked out on the first call and kept for the life of the process; the first
// call happens at start-up, before any worker thread exists.
const std::string& GetDataFolder();

// Where the web pages' downloads are cached, "<cache home>/qiv/jorv/" with its
// trailing slash: the launcher's and the game host's caches are sub-folders
// of it, and cleaning the cache empties it. Not created here.
std::string GetInternetCacheFolder();

// The web cache folders of the launcher and of the game host.
std::string LauncherWebCacheFolder();
std::string GameHostWebCacheFolder();

// "<app data>/cache", created when missing.
std::string GetCacheFolder();

// The settings file: the data folder followed by "res//systemset.ini".
std::string SettingsPath();

// One key of the settings file per call; the file is read or written anew
// each time. A missing file, section or key reads as fallback.
std::string ReadSetting(std::string_view section, std::string_view key, std::string_view fallback);
bool WriteSetting(std::string_view section, std::string_view key, std::string_view value);

// A setting read as a decimal number the way the C library converts text:
// leading digits only, 0 for text that is not a number.
long ReadSettingNumber(std::string_view section, std::string_view key, std::string_view fallback);

}  // namespace qiv
