#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/places.h"
#include "config/profile_file.h"

namespace qiv {

// What the installation unpacks, as carried in the executable.
struct InstallPayload {
  std::optional<std::string> archive;  // the ZIP of default files
  // The launcher's icon as PNG bytes, by pixel size, for the player's icon theme.
  std::vector<std::pair<int, std::string>> launcher_icons;
};

// The resource paths of the payload.
inline constexpr char kDefaultsArchiveResource[] = "/qiv/defaults/defaults.zip";

// Names of what the installation creates, from the product strings.
struct InstallNames {
  std::string desktop_entry;      // "qiv《Vaelor》.desktop"
  std::string game_entry;         // "Vaelor.desktop"
  std::string uninstall_entry;    // "卸载-Vaelor.desktop"
  std::string uninstall_command;  // installed executable + " -u", unquoted
};
InstallNames MakeInstallNames(const Places& places);

// A version text with its dots removed, read as a decimal number: leading
// digits only, 0 when there are none. "1.0.1.0" gives 1010.
long long VersionNumber(std::string_view version_text);

// The version number of the executable at path; 0 when it is missing or
// carries no version.
long long FileVersionNumber(const std::string& path);

// Unpacks the default files into the res folder, once: the settings file only
// when there is none yet, every other member always. Marks the settings file
// when done, also when the archive cannot be opened (or is absent).
// settings_text is the settings file as the caller read it; it is not read
// again here, and afterwards holds the file as this left it.
void ExtractDefaults(const Places& places, const std::optional<std::string>& archive, std::string& settings_text);
// The same, writing the marker with writer, the settings file's writer of
// the whole installation.
void ExtractDefaults(const Places& places, const std::optional<std::string>& archive, std::string& settings_text,
                     ProfileWriter& writer);

// The launcher's icon of one pixel size in the player's icon theme.
std::string LauncherIconFile(const Places& places, int size);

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
void InstallLauncher(const Places& places, const InstallPayload& payload);

// The same installation in two parts, for a start that must not wait for all
// of it: Prepare makes the data folder and unpacks the default files the
// sign-in reads; Finish does everything else and may run on another thread,
// after Prepare and never at the same time as it.
class Installation {
 public:
  Installation(Places places, InstallPayload payload);
  void Prepare();
  void Finish();

 private:
  Places places_;
  InstallPayload payload_;
  InstallNames names_;
  bool has_programs_ = false;  // whether the folder of menu entries could be had
  // The settings file as read once and kept up to date with what is written;
  // every write of this start to it waits for its lock at most once.
  std::string settings_text_;
  ProfileWriter settings_writer_;
};

}  // namespace qiv
