/*
 * Computes a regular file's MD5 as hexadecimal text by feeding 256 KiB blocks to a GLib checksum.
 * A file that cannot be opened, is not regular, or fails a read gives an empty string.
 */
#include "platform/file_md5.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace qiv {

std::string FileMd5(const std::string& path) {
  // O_NONBLOCK keeps open from waiting on a FIFO before fstat can reject it.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return {};
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  std::unique_ptr<GChecksum, decltype(&g_checksum_free)> md5(g_checksum_new(G_CHECKSUM_MD5), g_checksum_free);
  constexpr std::size_t kBlock = 256 * 1024;
  const auto buffer = std::make_unique<unsigned char[]>(kBlock);
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, buffer.get(), kBlock);
    if (n < 0 && errno == EINTR) continue;
    // A failed read ends the loop and empties the result, so a partly read file never yields a
    // digest.
    if (n < 0) ok = false;
    if (n <= 0) break;
    g_checksum_update(md5.get(), buffer.get(), n);
  }
  close(fd);
  // GLib gives the digits in lower case, two per byte in digest order.
  return ok ? g_checksum_get_string(md5.get()) : std::string();
}

}  // namespace qiv
