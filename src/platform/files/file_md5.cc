#include "platform/files/file_md5.h"

#include <glib.h>

#include <memory>

#include "platform/files/file_io.h"

namespace qiv {

std::string FileMd5(const std::string& path) {
  std::unique_ptr<GChecksum, decltype(&g_checksum_free)> md5(g_checksum_new(G_CHECKSUM_MD5), g_checksum_free);
  const bool read = ReadFileBlocks(path, [&md5](std::string_view block) {
    g_checksum_update(md5.get(), reinterpret_cast<const guchar*>(block.data()), static_cast<gssize>(block.size()));
    return true;
  });
  // GLib gives the digits in lower case, two per byte in digest order.
  return read ? g_checksum_get_string(md5.get()) : std::string();
}

}  // namespace qiv
