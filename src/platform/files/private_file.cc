#include "platform/files/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_io.h"
#include "platform/files/folders.h"

namespace qiv {

bool WritePrivateFile(const std::string& path, std::string_view bytes) {
  // Truncated only once it is known to be our own file with no other name, so
  // a hard link planted under the name never gets the bytes.
  Fd fd = OpenOwnFile(path, O_WRONLY | O_CREAT, 0600);
  if (!fd.is_open() || ftruncate(fd.get(), 0) != 0) return false;
  // A file that was already there keeps its mode through O_CREAT.
  if (fchmod(fd.get(), 0600) != 0) return false;
  return WriteAll(fd.get(), bytes) && fd.Close();
}

std::optional<std::string> TakeFirstLine(const std::string& path, std::size_t max_bytes) {
  Fd fd = OpenOwnFile(path, O_RDONLY);
  if (!fd.is_open()) return std::nullopt;

  std::string line;
  bool too_long = false;
  // A read that fails keeps what came before it, as does the end of the file.
  ReadFileBlocks(fd.get(), [&](std::string_view chunk) {
    const std::size_t end = chunk.find('\n');
    line.append(chunk.substr(0, end));
    too_long = line.size() > max_bytes + 1;
    return !too_long && end == std::string_view::npos;
  });
  fd.Close();
  RemoveFile(path);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (too_long || line.size() > max_bytes) return std::string();
  return line;
}

}  // namespace qiv
