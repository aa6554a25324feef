#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qiv {

// What the environment says about where this user's files go, as plain
// folder names without trailing slashes. Reading them changes nothing on disk.
struct PlaceRoots {
  std::string data_home;               // $XDG_DATA_HOME, else ~/.local/share
  std::string cache_home;              // $XDG_CACHE_HOME, else ~/.cache
  std::string config_home;             // the user's configuration folder
  std::optional<std::string> desktop;  // nothing when there is no desktop folder
  std::string programs;                // <data_home>/applications, named only
  std::string machine_store;           // machine-wide uninstall entries
  std::string running_executable;
};

// The roots of this process's session and build. The program asks once, at
// its start; everything else gets the places made from the answer.
PlaceRoots CurrentPlaceRoots();

// The per-user application-data folder: $XDG_DATA_HOME, else ~/.local/share.
// No trailing slash.
std::string AppDataFolder();

// The per-user cache folder: $XDG_CACHE_HOME, else ~/.cache. No trailing slash.
std::string CacheHomeFolder();

// The desktop folder, or nothing when it cannot be resolved or does not exist.
std::optional<std::string> DesktopFolder();

// The folder of menu entries ($XDG_DATA_HOME/applications), created when
// missing; nothing when it cannot be had.
std::optional<std::string> ProgramsFolder();

// A per-user folder nobody else can read, ending in "/": $XDG_RUNTIME_DIR, or a
// mode-0700 folder of ours under the system temporary folder. Nothing when no
// such folder can be had safely (for instance when someone else owns it).
std::optional<std::string> TempFolder();

// True when the folder holds no entries, and when it cannot be listed at all.
bool IsFolderEmpty(const std::string& folder);

// Creates one folder level; true when it exists afterwards.
bool EnsureFolder(const std::string& folder);

// Makes folder (one level) a folder that only we can change: created with
// mode 0700 when missing; when it is ours but open to others, their
// permissions are taken away. "" when it is such a folder afterwards;
// otherwise why not (another user's folder, a link, no folder at all).
std::string MakePrivateFolder(const std::string& folder);

// Creates folder and every missing folder above it with mode; true when it
// is a folder afterwards.
bool EnsureFolderTree(const std::string& folder, mode_t mode);

// What a path names, following links: nothing when it names nothing.
struct FileFacts {
  bool regular = false;
  mode_t mode = 0;
  std::uint64_t size = 0;
};
std::optional<FileFacts> FileFactsOf(const std::string& path);

bool FileExists(const std::string& path);

// Deletes the file (or link) at path; true when it is gone.
bool RemoveFile(const std::string& path);

}  // namespace qiv
