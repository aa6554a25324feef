#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qiv {
namespace {

// Keeps the first failure's error code for the caller.
bool Fail(int* error) {
  if (*error == 0) *error = errno ? errno : EIO;
  return false;
}

}  // namespace

bool CopyFileOver(const std::string& source, const std::string& target, std::optional<mode_t> mode) {
  if (target.empty()) {
    errno = ENOENT;
    return false;
  }
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  const bool stated = fstat(in, &st) == 0;
  if (!stated || !S_ISREG(st.st_mode)) {
    const int error = stated ? EINVAL : errno;
    close(in);
    errno = error;
    return false;
  }
  std::string temp = target + ".XXXXXX";
  const int out = mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) {
    const int error = errno;
    close(in);
    errno = error;
    return false;
  }

  int error = 0;
  bool ok = true;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = Fail(&error);
    if (n <= 0) break;
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = Fail(&error);
      else done += w;
    }
    if (!ok) break;
  }
  close(in);
  ok = ok && (fchmod(out, mode.value_or(st.st_mode & 0777)) == 0 || Fail(&error));
  ok = ok && (fsync(out) == 0 || Fail(&error));
  ok = (close(out) == 0 || Fail(&error)) && ok;
  ok = ok && (rename(temp.c_str(), target.c_str()) == 0 || Fail(&error));
  if (!ok) {
    unlink(temp.c_str());
    errno = error;
  }
  return ok;
}

}  // namespace qiv
