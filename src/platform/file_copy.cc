/*
 * Copies a regular file over a target through AtomicReplace, so the target changes only once the
 * whole copy has been written and committed.
 */
#include "platform/file_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_io.h"

namespace qiv {

bool CopyFileOver(const std::string& source, const std::string& target, std::optional<mode_t> mode) {
  if (target.empty()) {
    // An empty target is refused before any temporary file is made, with errno set as for a
    // missing file.
    errno = ENOENT;
    return false;
  }
  struct stat st;
  const Fd in = OpenRegularFile(source, &st);
  if (!in.is_open()) return false;
  AtomicReplace out(target);
  if (!out.is_open()) return false;

  char buffer[65536];
  for (;;) {
    const ssize_t n = read(in.get(), buffer, sizeof buffer);
    // An interrupted read is retried; any other error returns early, and out's destructor discards
    // the temporary.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!out.Write(std::string_view(buffer, static_cast<std::size_t>(n)))) return false;
  }
  // Without a given mode the copy takes source's permission bits, such as 0755; the 0777 mask
  // drops setuid, setgid and sticky.
  return out.Commit(mode.value_or(st.st_mode & 0777));
}

}  // namespace qiv
