/*
 * Opens a file of ours for appending through OpenOwnFile and records its size at opening; each
 * failure stores its errno text in error_ for the caller.
 */
#include "platform/files/append_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace qiv {

AppendFile::AppendFile(const std::string& path, mode_t mode) {
  fd_ = OpenOwnFile(path, O_WRONLY | O_CREAT | O_APPEND, mode);
  struct stat st;
  if (!fd_.is_open() || fstat(fd_.get(), &st) != 0) {
    error_ = std::strerror(errno);
    // Resetting fd_ closes the descriptor when fstat failed, so is_open turns false and later
    // writes and locks refuse.
    fd_ = Fd();
    return;
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
}

// The flock is advisory and does not wait; it lasts until the descriptor is closed.
bool AppendFile::TryLock() { return fd_.is_open() && flock(fd_.get(), LOCK_EX | LOCK_NB) == 0; }

bool AppendFile::Write(const char* bytes, std::size_t count) {
  if (!fd_.is_open()) return false;
  if (WriteAll(fd_.get(), std::string_view(bytes, count))) return true;
  error_ = std::strerror(errno);
  return false;
}

bool AppendFile::Close() {
  // A file that never opened reports whether no error was recorded, so a failed open still reads
  // as a failure.
  if (!fd_.is_open()) return error_.empty();
  const bool ok = fd_.Close();
  if (!ok) error_ = std::strerror(errno);
  return ok;
}

}  // namespace qiv
