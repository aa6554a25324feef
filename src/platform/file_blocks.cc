/*
 * Gives a regular file's contents to a callback, either as 256 KiB blocks read in order or as one
 * read-only private mapping of the whole file. Both open through OpenRegularFile, so files that
 * are not regular are refused. The mapping lasts only while the callback runs.
 */
#include "platform/file_blocks.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_io.h"

namespace qiv {

bool ReadFileBlocks(const std::string& path, const std::function<void(const unsigned char*, std::size_t)>& take) {
  const Fd file = OpenRegularFile(path);
  if (!file.is_open()) return false;
  const int fd = file.get();
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // The block callback always returns true, so reading stops only at the end of the file or on a
  // read error.
  return ReadBlocks(fd, 256 * 1024, [&take](std::string_view block) {
    take(reinterpret_cast<const unsigned char*>(block.data()), block.size());
    return true;
  });
}

bool MapWholeFile(const std::string& path, const std::function<void(const unsigned char*, std::size_t)>& take) {
  struct stat st;
  Fd fd = OpenRegularFile(path, &st);
  if (!fd.is_open()) return false;
  const auto size = static_cast<std::size_t>(st.st_size);
  // mmap refuses a length of zero, so an empty file hands take a null pointer and a size of 0
  // instead.
  void* bytes = size ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0) : nullptr;
  // The mapping stays valid after its descriptor is closed.
  fd.Close();
  if (bytes == MAP_FAILED) return false;
  take(static_cast<const unsigned char*>(bytes), size);
  if (bytes) munmap(bytes, size);
  return true;
}

}  // namespace qiv
