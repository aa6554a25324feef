#include "platform/file_blocks.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace qiv {
namespace {

// A descriptor of the regular file at path and its size, or -1. Opened without
// blocking, so a FIFO at the path cannot hold the caller.
int OpenRegularFile(const std::string& path, std::size_t* size) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  *size = static_cast<std::size_t>(st.st_size);
  return fd;
}

}  // namespace

bool ReadFileBlocks(const std::string& path, const std::function<void(const unsigned char*, std::size_t)>& take) {
  std::size_t size = 0;
  const int fd = OpenRegularFile(path, &size);
  if (fd < 0) return false;
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  constexpr std::size_t kBlock = 256 * 1024;
  const auto buffer = std::make_unique<unsigned char[]>(kBlock);
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, buffer.get(), kBlock);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    take(buffer.get(), static_cast<std::size_t>(n));
  }
  close(fd);
  return ok;
}

bool MapWholeFile(const std::string& path, const std::function<void(const unsigned char*, std::size_t)>& take) {
  std::size_t size = 0;
  const int fd = OpenRegularFile(path, &size);
  if (fd < 0) return false;
  void* bytes = size ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
  close(fd);
  if (bytes == MAP_FAILED) return false;
  take(static_cast<const unsigned char*>(bytes), size);
  if (bytes) munmap(bytes, size);
  return true;
}

}  // namespace qiv
