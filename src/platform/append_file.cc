/*
 * Appends through a POSIX descriptor, keeping the size at open and the last failure's text.
 */
#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qiv {

AppendFile::AppendFile(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO; the fstat test below then turns away
  // anything not a regular file.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    error_ = std::strerror(errno);
    return;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = "not a regular file";
    close(fd);
    return;
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
}

AppendFile::~AppendFile() { Close(); }

bool AppendFile::Write(const char* bytes, std::size_t count) {
  if (fd_ < 0) return false;
  while (count > 0) {
    const ssize_t n = write(fd_, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    // Short writes loop on the rest; a write of zero bytes is reported as ENOSPC.
    if (n <= 0) {
      error_ = std::strerror(n < 0 ? errno : ENOSPC);
      return false;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

bool AppendFile::Close() {
  // Closing again only reports whether any error has been recorded.
  if (fd_ < 0) return error_.empty();
  const bool ok = close(fd_) == 0;
  if (!ok) error_ = std::strerror(errno);
  fd_ = -1;
  return ok;
}

}  // namespace qiv
