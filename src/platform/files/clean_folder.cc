#include "platform/files/clean_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/files/file_io.h"

namespace qiv {
namespace {

bool IsKept(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || strcasecmp(name, "desktop.ini") == 0;
}

// Where a folder lives: its file system and its mount. A bind mount shares the
// file system of what it shows but is a mount of its own.
struct Place {
  dev_t dev = 0;
  ino_t ino = 0;
  std::uint64_t mount = 0;
  bool has_mount = false;
  mode_t mode = 0;
};

std::optional<Place> PlaceOf(int fd) {
  struct statx stx;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &stx) != 0) return std::nullopt;
  Place place;
  place.dev = makedev(stx.stx_dev_major, stx.stx_dev_minor);
  place.ino = stx.stx_ino;
  place.mount = stx.stx_mnt_id;
  place.has_mount = (stx.stx_mask & STATX_MNT_ID) != 0;
  place.mode = stx.stx_mode;
  return place;
}

bool SameMount(const Place& a, const Place& b) {
  return a.dev == b.dev && (!a.has_mount || !b.has_mount || a.mount == b.mount);
}

// One folder on the way down: its entries still to do, and who it is, so
// that the way back up can be checked.
struct Level {
  Place place;
  std::string name;               // its name in the folder above
  std::vector<std::string> todo;  // entries not yet looked at
  std::size_t path_length = 0;    // of the shown path, up to this folder
  bool keeps = false;             // holds something meant to stay
};

// The names in the open folder fd, "." and ".." and the kept ones left out.
// The descriptor stays open; the listing has its own.
std::optional<std::vector<std::string>> ListFolder(int fd) {
  const int own = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return std::nullopt;
  DIR* dir = fdopendir(own);
  if (!dir) {
    close(own);
    return std::nullopt;
  }
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    if (!IsKept(entry->d_name)) names.emplace_back(entry->d_name);
  }
  const bool read = errno == 0;
  closedir(dir);
  if (!read) return std::nullopt;
  return names;
}

bool HoldsKeptEntry(int fd) {
  DIR* dir = fdopendir(openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) found = found || strcasecmp(entry->d_name, "desktop.ini") == 0;
  closedir(dir);
  return found;
}

// The sub-folder name of the open folder parent, opened for listing, when it
// is a folder reached without a link on the same mount as top. A folder we
// lack read, write or search permission on is given them first, through a
// descriptor of that very folder, never by name.
enum class Entry { kFolder, kNotFolder, kOtherMount, kFailed };
Entry OpenSubFolder(int parent, const std::string& name, const Place& top, Fd* folder, Place* place) {
  const Fd handle(openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!handle.is_open()) return errno == ENOTDIR || errno == ELOOP ? Entry::kNotFolder : Entry::kFailed;
  const auto found = PlaceOf(handle.get());
  if (!found) return Entry::kFailed;
  if (!SameMount(*found, top)) return Entry::kOtherMount;
  const std::string self = DescriptorPath(handle.get());
  if ((found->mode & S_IRWXU) != S_IRWXU && chmod(self.c_str(), (found->mode & 07777) | S_IRWXU) != 0) {
    return Entry::kFailed;
  }
  *folder = Fd(open(self.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  *place = *found;
  return folder->is_open() ? Entry::kFolder : Entry::kFailed;
}

// The folder above the open folder fd, when it is still the one recorded on
// the way down (nothing was moved meanwhile).
Fd OpenFolderAbove(int fd, const Place& expected) {
  Fd above(openat(fd, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!above.is_open()) return above;
  const auto place = PlaceOf(above.get());
  if (!place || place->dev != expected.dev || place->ino != expected.ino) return Fd();
  return above;
}

}  // namespace

// Walks the tree depth first with one open folder at a time: the way down is
// a list of names, the way back up is "..", checked against what was seen on
// the way down. Descriptors stay few and memory stays small at any depth.
bool CleanFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  Fd current(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!current.is_open()) return false;
  const auto top = PlaceOf(current.get());
  if (!top) return false;

  bool all_gone = true;
  std::vector<Level> levels;
  auto enter = [&](const Place& place, std::string name) {
    if (!levels.empty()) path.append("/").append(name);
    g_debug("开始清理%s文件夹", path.c_str());
    Level level{place, std::move(name), {}, path.size(), false};
    if (auto names = ListFolder(current.get())) {
      level.todo = std::move(*names);
    } else {
      all_gone = false;
    }
    levels.push_back(std::move(level));
  };
  enter(*top, {});

  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.todo.empty()) {
      // This folder is done: back up, and remove it when it is empty.
      if (levels.size() == 1) break;
      const bool keeps = level.keeps || HoldsKeptEntry(current.get());
      const std::string name = std::move(level.name);
      levels.pop_back();
      current = OpenFolderAbove(current.get(), levels.back().place);
      if (!current.is_open()) {
        g_debug("清理中止: %s 已被移动", path.c_str());
        return false;
      }
      path.resize(levels.back().path_length);
      if (keeps) {
        levels.back().keeps = true;
      } else if (unlinkat(current.get(), name.c_str(), AT_REMOVEDIR) != 0) {
        levels.back().keeps = true;
        all_gone = false;
      }
      continue;
    }
    const std::string name = std::move(level.todo.back());
    level.todo.pop_back();
    Fd child;
    Place place;
    switch (OpenSubFolder(current.get(), name, *top, &child, &place)) {
      case Entry::kFolder:
        current = std::move(child);
        enter(place, name);
        break;
      case Entry::kNotFolder:
        if (unlinkat(current.get(), name.c_str(), 0) != 0 && errno != ENOENT) {
          g_debug("***********删除文件:%s失败，错误代码:%d******************", name.c_str(), errno);
          level.keeps = true;
          all_gone = false;
        }
        break;
      case Entry::kOtherMount:
        // Another file system, or a mount of part of one, shows here; what
        // it holds is not the cache's.
        g_debug("不清理挂载点%s/%s", path.c_str(), name.c_str());
        level.keeps = true;
        all_gone = false;
        break;
      case Entry::kFailed:
        if (errno == ENOENT) break;
        g_debug("***********删除文件:%s失败，错误代码:%d******************", name.c_str(), errno);
        level.keeps = true;
        all_gone = false;
        break;
    }
  }
  if (!all_gone) g_debug("清理%s未完成，有内容无法删除", folder.c_str());
  return all_gone;
}

void RemoveFolder(const std::string& folder) {
  CleanFolder(folder);
  rmdir(folder.c_str());
}

}  // namespace qiv
