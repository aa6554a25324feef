#include "platform/file_blocks.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/file_io.h"

namespace qiv {

bool ReadFileBlocks(const std::string& path, const std::function<void(const unsigned char*, std::size_t)>& take) {
  const Fd file = OpenRegularFile(path);
  if (!file.is_open()) return false;
  const int fd = file.get();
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
  return ok;
}

bool MapWholeFile(const std::string& path, const std::function<void(const unsigned char*, std::size_t)>& take) {
  struct stat st;
  Fd fd = OpenRegularFile(path, &st);
  if (!fd.is_open()) return false;
  const auto size = static_cast<std::size_t>(st.st_size);
  void* bytes = size ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0) : nullptr;
  fd.Close();
  if (bytes == MAP_FAILED) return false;
  take(static_cast<const unsigned char*>(bytes), size);
  if (bytes) munmap(bytes, size);
  return true;
}

}  // namespace qiv
