#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/profile_file.h"

namespace qiv {

// Where the installation puts things. The launcher takes them from the
// desktop session (CurrentInstallPlaces); tests point them anywhere.
struct InstallPlaces {
  std::string app_data;                 // per-user application data, no trailing slash
  std::optional<std::string> desktop;   // nothing when there is no desktop folder
  std::optional<std::string> programs;  // folder of menu entries; nothing when unavailable
  std::string machine_store;            // machine-wide uninstall entries
  std::string profile;                  // the application's per-user profile file
  std::string running_executable;
};

// What the installation unpacks, as carried in the executable.
struct InstallPayload {
  std::optional<std::string> archive;        // the ZIP of default files
  // The launcher's icon as PNG bytes, by pixel size, for the player's icon theme.
  std::vector<std::pair<int, std::string>> launcher_icons;
};

// The resource paths of the payload.
inline constexpr char kDefaultsArchiveResource[] = "/qiv/defaults/defaults.zip";

// The places of this process's desktop session and build.
InstallPlaces CurrentInstallPlaces();

// "<config>/qivVaelor/<program name>.ini", the per-user profile of the program
// running from executable.
std::string ApplicationProfilePath(const std::string& executable);

// Name of the uninstall entry, and of the profile section with its copy.
inline constexpr char kUninstallEntryName[] = "qivVaelor";

// Names and paths of what the installation creates, from the product strings.
struct InstallNames {
  std::string data_folder;           // <app data>/qiv/jorv, no trailing slash
  std::string settings_file;         // data folder + "/res//systemset.ini"
  std::string installed_executable;  // data folder + "/" + running file name
  std::string desktop_entry;         // "qiv《Vaelor》.desktop"
  std::string menu_platform_folder;  // <programs>/qiv; empty without a programs folder
  std::string menu_group;            // <programs>/qiv/Vaelor; empty without a programs folder
  std::string game_entry;            // "Vaelor.desktop"
  std::string uninstall_entry;       // "卸载-Vaelor.desktop"
  std::string uninstall_command;     // installed executable + " -u", unquoted
  std::string icon_theme;            // <app data>/icons/hicolor
};
InstallNames MakeInstallNames(const InstallPlaces& places);

// A version text with its dots removed, read as a decimal number: leading
// digits only, 0 when there are none. "1.0.1.0" gives 1010.
long long VersionNumber(std::string_view version_text);

// The version number of the executable at path; 0 when it is missing or
// carries no version.
long long FileVersionNumber(const std::string& path);

// Unpacks the default files into data_folder/res, once: the settings file only
// when there is none yet, every other member always. Marks the settings file
// when done, also when the archive cannot be opened (or is absent).
// settings_text is the settings file as the caller read it; it is not read
// again here, and afterwards holds the file as this left it.
void ExtractDefaults(const std::string& data_folder, const std::optional<std::string>& archive,
                     std::string& settings_text);
// The same, writing the marker with writer, the settings file's writer of
// the whole installation.
void ExtractDefaults(const std::string& data_folder, const std::optional<std::string>& archive,
                     std::string& settings_text, ProfileWriter& writer);

// The launcher's icon of one pixel size in the player's icon theme.
std::string LauncherIconFile(const InstallNames& names, int size);

// What a desktop needs to file an entry: the kind of entry decides the texts.
enum class EntryKind { kGame, kUninstall };

// Writes a launcher file for target with arguments into folder under name,
// with the launcher's themed icon, its menu categories, its texts in English
// and Chinese, and the class of its windows. Returns whether the file was saved.
bool CreateShortcut(const std::string& target, const std::string& arguments, const std::optional<std::string>& folder,
                    const std::string& name, EntryKind kind);

// Installs the running executable for the current user, or repairs that
// installation: data folder, default files, desktop and menu entries, uninstall
// entry and its profile copy, the copy of a newer build and the first-start
// step. Every step checks first and is skipped silently when it fails.
void InstallLauncher(const InstallPlaces& places, const InstallPayload& payload);

// The same installation in two parts, for a start that must not wait for all
// of it: Prepare makes the data folder and unpacks the default files the
// sign-in reads; Finish does everything else and may run on another thread,
// after Prepare and never at the same time as it.
class Installation {
 public:
  Installation(InstallPlaces places, InstallPayload payload);
  void Prepare();
  void Finish();

 private:
  InstallPlaces places_;
  InstallPayload payload_;
  InstallNames names_;
  // The settings file as read once and kept up to date with what is written;
  // every write of this start to it waits for its lock at most once.
  std::string settings_text_;
  ProfileWriter settings_writer_;
};

}  // namespace qiv
