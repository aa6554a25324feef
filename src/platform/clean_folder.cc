#include "platform/clean_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qiv {
namespace {

// Whatever the cleaner itself opens is a folder reached without a link.
constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool IsKept(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || strcasecmp(name, "desktop.ini") == 0;
}

// True for a sub-folder reached without a link. A folder that lacks any of
// read, write and search permission for us is given them, since all three
// are needed to list, enter and empty it. A file's own permission bits do not
// matter to its removal here, so files are not looked at.
bool IsFolder(int parent, const dirent& entry) {
  if (entry.d_type != DT_DIR && entry.d_type != DT_UNKNOWN) return false;
  struct stat st;
  if (fstatat(parent, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & S_IRWXU) != S_IRWXU) fchmodat(parent, entry.d_name, (st.st_mode & 07777) | S_IRWXU, 0);
  return true;
}

// Cleans the open folder `fd` (taken over and closed here), shown as path.
bool CleanOpenFolder(int fd, const std::string& path) {
  g_debug("开始清理%s文件夹", path.c_str());
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (IsKept(name)) continue;
    if (IsFolder(dirfd(dir), *entry)) {
      const int child = openat(dirfd(dir), name, kOpenFolder);
      if (child >= 0) CleanOpenFolder(child, path + "/" + name);
      // A folder that kept something (a desktop.ini, a file in use) stays.
      unlinkat(dirfd(dir), name, AT_REMOVEDIR);
    } else if (unlinkat(dirfd(dir), name, 0) != 0) {
      g_debug("***********删除文件:%s失败，错误代码:%d******************", name, errno);
    }
  }
  closedir(dir);
  return true;
}

}  // namespace

bool CleanFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const int fd = open(path.c_str(), kOpenFolder);
  if (fd < 0) return false;
  return CleanOpenFolder(fd, path);
}

void RemoveFolder(const std::string& folder) {
  if (CleanFolder(folder)) rmdir(folder.c_str());
}

}  // namespace qiv
