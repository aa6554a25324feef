/*
 * Writes and reads small files that only the current user may own, refusing symbolic links and
 * anything but a regular file owned by the effective user. WritePrivateFile leaves its file at
 * mode 0600; TakeFirstLine reads one line and deletes the file, so its contents can be taken only
 * once.
 */
#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qiv {
namespace {

// Owns one descriptor and closes it on destruction unless Close already did; Close reports whether
// close itself succeeded.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

// O_NONBLOCK keeps a FIFO planted under the name from holding us in open().
bool IsOurRegularFile(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

}  // namespace

bool WritePrivateFile(const std::string& path, std::string_view bytes) {
  Fd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  if (fd.get() < 0 || !IsOurRegularFile(fd.get())) return false;
  // A file that was already there keeps its mode through O_CREAT.
  if (fchmod(fd.get(), 0600) != 0) return false;
  // write may take only part of the bytes, so the loop resumes after what was written, retries on
  // EINTR and fails on an error or a zero-byte write.
  while (!bytes.empty()) {
    const ssize_t n = write(fd.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return fd.Close();
}

std::optional<std::string> TakeFirstLine(const std::string& path, std::size_t max_bytes) {
  Fd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  if (!IsOurRegularFile(fd.get())) return std::nullopt;

  std::string line;
  bool too_long = false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::string_view chunk(buffer, static_cast<std::size_t>(n));
    const std::size_t end = chunk.find('\n');
    line.append(chunk.substr(0, end));
    // One byte of slack lets a trailing '\r' in: with max_bytes 4, "abcd\r" (5 bytes) passes here
    // and ends as "abcd".
    if (line.size() > max_bytes + 1) {
      too_long = true;
      break;
    }
    if (end != std::string_view::npos) break;
  }
  fd.Close();
  // The file is removed whatever was read; a line that was too long gives an empty string, not
  // nullopt.
  unlink(path.c_str());
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (too_long || line.size() > max_bytes) return std::string();
  return line;
}

}  // namespace qiv
