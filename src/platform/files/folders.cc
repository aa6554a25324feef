/*
 * Works out the per-user folders the program uses from the XDG variables, the home folder and
 * GLib, and offers small helpers that create, check, list and remove folders and files.
 * CurrentPlaceRoots gathers names and leaves the programs folder uncreated, while ProgramsFolder,
 * TempFolder and the Ensure and Make calls create folders on disk.
 */
#include "platform/files/folders.h"

#include <dirent.h>
#include <glib.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files/file_io.h"
#include "platform/files/machine_store.h"
#include "platform/processes/process.h"

namespace qiv {
namespace {

std::string HomeFolder() {
  // An empty HOME falls through to the password database, and a user with neither gets "/".
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

// Environment folders must be absolute to count, as the XDG rules say.
std::optional<std::string> AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  // An unset, empty or relative value counts as unset.
  if (value && value[0] == '/') return std::string(value);
  return std::nullopt;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder we own, that is not a link and that nobody else can read or write.
bool IsPrivateFolder(const std::string& path) {
  struct stat st;
  // lstat makes a link to a folder fail, and any group or other permission bit, even a read bit,
  // disqualifies the folder; ownership is checked against the real user id.
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

PlaceRoots CurrentPlaceRoots() {
  PlaceRoots roots;
  roots.data_home = AppDataFolder();
  roots.cache_home = CacheHomeFolder();
  roots.config_home = g_get_user_config_dir();
  roots.desktop = DesktopFolder();
  // Only named here; ProgramsFolder is what creates it.
  roots.programs = roots.data_home + "/applications";
  roots.machine_store = MachineStoreFolder();
  roots.running_executable = ExecutablePath();
  return roots;
}

std::string AppDataFolder() { return AbsoluteEnv("XDG_DATA_HOME").value_or(HomeFolder() + "/.local/share"); }

std::string CacheHomeFolder() { return AbsoluteEnv("XDG_CACHE_HOME").value_or(HomeFolder() + "/.cache"); }

std::optional<std::string> DesktopFolder() {
  const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
  if (!desktop || !IsFolder(desktop)) return std::nullopt;
  return std::string(desktop);
}

std::optional<std::string> ProgramsFolder() {
  const std::string data = AppDataFolder();
  const std::string programs = data + "/applications";
  if (g_mkdir_with_parents(programs.c_str(), 0755) != 0 || !IsFolder(programs)) return std::nullopt;
  return programs;
}

std::optional<std::string> TempFolder() {
  // The runtime folder is used only when it passes the privacy check; otherwise a per-uid folder
  // under the system temporary folder is used.
  if (auto runtime = AbsoluteEnv("XDG_RUNTIME_DIR"); runtime && IsPrivateFolder(*runtime)) {
    return *runtime + "/";
  }
  const std::string folder = std::string(g_get_tmp_dir()) + "/qiv-" + std::to_string(getuid());
  // A folder already standing at the name gets past mkdir through EEXIST but must then pass the
  // same privacy check, so one made by another user is refused.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  if (!IsPrivateFolder(folder)) return std::nullopt;
  return folder + "/";
}

bool IsFolderEmpty(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be opened reads as empty.
  if (!dir) return true;
  bool empty = true;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      empty = false;
      break;
    }
  }
  closedir(dir);
  return empty;
}

// When mkdir fails, for instance because the folder exists, stat decides, so a link to a folder
// also counts.
bool EnsureFolder(const std::string& folder) { return mkdir(folder.c_str(), 0755) == 0 || IsFolder(folder); }

std::string MakePrivateFolder(const std::string& folder) {
  // mkdir's result is ignored: the checks that follow run on a descriptor opened with O_NOFOLLOW
  // and O_DIRECTORY, which refuses a link or a non-folder, and fchmod acts on that same
  // descriptor, setting the mode to exactly 0700 when group or others had any bit.
  mkdir(folder.c_str(), 0700);
  const Fd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.is_open()) return folder + " is not a folder: " + std::strerror(errno);
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return std::strerror(errno);
  if (st.st_uid != geteuid()) return folder + " belongs to another user";
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && fchmod(fd.get(), S_IRWXU) != 0) {
    return "cannot make " + folder + " private: " + std::strerror(errno);
  }
  return {};
}

bool EnsureFolderTree(const std::string& folder, mode_t mode) {
  return g_mkdir_with_parents(folder.c_str(), static_cast<int>(mode)) == 0 && IsFolder(folder);
}

std::optional<FileFacts> FileFactsOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileFacts{S_ISREG(st.st_mode), st.st_mode, static_cast<std::uint64_t>(st.st_size)};
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A path that was already missing counts as removed.
bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

}  // namespace qiv
