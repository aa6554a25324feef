/*
 * Copies a regular file over its target by streaming source blocks into an AtomicReplace
 * temporary, which replaces the target only on commit.
 */
#include "platform/files/file_copy.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/files/file_io.h"

namespace qiv {

bool CopyFileOver(const std::string& source, const std::string& target, std::optional<mode_t> mode) {
  if (target.empty()) {
    errno = ENOENT;
    return false;
  }
  struct stat st;
  const Fd in = OpenRegularFile(source, &st);
  if (!in.is_open()) return false;
  AtomicReplace out(target);
  if (!out.is_open()) return false;

  // A failed write makes the callback return false, which ends the read early; out then discards
  // its temporary.
  if (!ReadFileBlocks(in.get(), [&out](std::string_view block) { return out.Write(block); })) return false;
  return out.Commit(mode.value_or(st.st_mode & 0777));
}

}  // namespace qiv
