#include "platform/desktop/trash.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include "platform/debug_log.h"

namespace qiv {

bool MoveToTrash(const std::string& path) {
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  const bool trashed = g_file_trash(file, nullptr, &error);
  DebugFailure("not moved to the trash: " + path, error);
  return trashed;
}

void NotifyRemoved(const std::string& path) {
  // File managers watch folders; a new modification time of the parent is
  // what they react to.
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return;
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  utimensat(AT_FDCWD, parent.c_str(), nullptr, 0);
}

}  // namespace qiv
