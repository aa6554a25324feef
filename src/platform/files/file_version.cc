/*
 * Finds the version block an executable carries in a named ELF section and pulls file-version
 * texts out of it. FindSection walks the ELF header and the section header table with positioned
 * reads on one descriptor, and returns the matching section's text up to its first NUL.
 * QueryVersionValue looks up one "path=value" line, and FileVersionOfBlock queries the FileVersion
 * of each listed translation.
 */
#include "platform/files/file_version.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/files/file_io.h"
#include "platform/files/folders.h"

namespace qiv {
namespace {

// Section contents beyond this are not a version block.
constexpr std::uint64_t kMaxBlockSize = 64 * 1024;

// Reads little- or big-endian integers at offsets, refusing any that would
// reach past the end of what was read.
class ElfReader {
 public:
  ElfReader(int fd, bool big_endian) : fd_(fd), big_endian_(big_endian) {}

  // Assembles up to 8 bytes in the file's byte order: the bytes 12 34 read as 0x1234 big-endian
  // and as 0x3412 little-endian.
  bool Read(std::uint64_t offset, std::size_t size, std::uint64_t* value) {
    unsigned char bytes[8];
    if (size > sizeof bytes || !ReadBytes(offset, bytes, size)) return false;
    *value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const std::size_t shift = big_endian_ ? (size - 1 - i) * 8 : i * 8;
      *value |= static_cast<std::uint64_t>(bytes[i]) << shift;
    }
    return true;
  }

  bool ReadBytes(std::uint64_t offset, void* out, std::size_t size) { return ReadAt(fd_, offset, out, size); }

  // All size bytes at offset, or false.
  static bool ReadAt(int fd, std::uint64_t offset, void* out, std::size_t size) {
    auto* bytes = static_cast<char*>(out);
    // pread may return fewer bytes than asked, so the loop resumes where it stopped; reaching the
    // end of the file before size bytes, or an error, gives false.
    while (size > 0) {
      if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
      const ssize_t n = pread(fd, bytes, size, static_cast<off_t>(offset));
      if (n <= 0) return false;
      bytes += n;
      offset += static_cast<std::uint64_t>(n);
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  bool big_endian_;
};

struct Section {
  std::uint64_t name = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

std::string FindSection(int fd) {
  unsigned char ident[16];
  if (!ElfReader::ReadAt(fd, 0, ident, sizeof ident) || std::memcmp(ident,
                                                                    "\x7f"
                                                                    "ELF",
                                                                    4) != 0)
    return {};
  // Byte 4 is the ELF class (1 is 32-bit, 2 is 64-bit) and byte 5 the byte order (1 little-endian,
  // 2 big-endian); any other value is not parsed.
  const bool is64 = ident[4] == 2;
  if ((ident[4] != 1 && !is64) || (ident[5] != 1 && ident[5] != 2)) return {};
  ElfReader elf(fd, ident[5] == 2);

  const std::size_t word = is64 ? 8 : 4;
  std::uint64_t shoff = 0, shentsize = 0, shnum = 0, shstrndx = 0;
  if (!elf.Read(is64 ? 0x28 : 0x20, word, &shoff) || !elf.Read(is64 ? 0x3A : 0x2E, 2, &shentsize) ||
      !elf.Read(is64 ? 0x3C : 0x30, 2, &shnum) || !elf.Read(is64 ? 0x3E : 0x32, 2, &shstrndx)) {
    return {};
  }
  // An entry size below a section header's size would mix fields of neighbouring entries, and a
  // name-table index past the count names no section.
  if (shoff == 0 || shentsize < (is64 ? 0x40u : 0x28u) || shnum == 0 || shstrndx >= shnum) return {};

  auto read_section = [&](std::uint64_t index, Section* section) {
    const std::uint64_t base = shoff + index * shentsize;
    return elf.Read(base, 4, &section->name) && elf.Read(base + (is64 ? 0x18 : 0x10), word, &section->offset) &&
           elf.Read(base + (is64 ? 0x20 : 0x14), word, &section->size);
  };
  Section names;
  if (!read_section(shstrndx, &names)) return {};

  const std::string_view wanted = kVersionSectionName;
  for (std::uint64_t i = 0; i < shnum; ++i) {
    Section section;
    if (!read_section(i, &section) || section.name >= names.size) continue;
    char name[32] = {};
    // At most 31 name bytes are read into the zeroed buffer, so a longer name is cut short and
    // never equals the wanted one.
    const std::uint64_t room = std::min<std::uint64_t>(sizeof name - 1, names.size - section.name);
    if (!elf.ReadBytes(names.offset + section.name, name, room)) continue;
    if (std::string_view(name, strnlen(name, room)) != wanted) continue;
    // The first section with the wanted name decides: an empty or oversize one ends the search
    // with an empty text rather than looking further.
    if (section.size == 0 || section.size > kMaxBlockSize) return {};
    std::string block(section.size, '\0');
    if (!elf.ReadBytes(section.offset, block.data(), block.size())) return {};
    block.resize(strnlen(block.data(), block.size()));
    return block;
  }
  return {};
}

}  // namespace

std::optional<std::string> ReadVersionBlock(const std::string& path) {
  // Only a regular file is read: a FIFO in its place cannot hold the start.
  const Fd file = OpenRegularFile(path);
  if (!file.is_open()) return std::nullopt;
  return FindSection(file.get());
}

std::optional<std::string> QueryVersionValue(std::string_view block, std::string_view path) {
  std::size_t start = 0;
  while (start < block.size()) {
    auto end = block.find('\n', start);
    if (end == std::string_view::npos) end = block.size();
    const std::string_view line = block.substr(start, end - start);
    // The first line that is path directly followed by '=' wins: for the path
    // "VarFileInfo/Translation", the line "VarFileInfo/Translation=0409 04b0" yields "0409 04b0",
    // and a bare "VarFileInfo/Translation=" yields "".
    if (line.size() > path.size() && line.substr(0, path.size()) == path && line[path.size()] == '=') {
      return std::string(line.substr(path.size() + 1));
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::string FileVersionOfBlock(std::string_view block) {
  // "0804 03a8, 0409 04b0": one language and code page pair per entry.
  const std::string translations = QueryVersionValue(block, "VarFileInfo/Translation").value_or("");
  std::string result;
  unsigned language = 0, code_page = 0;
  int consumed = 0;
  // Each pass reads two hexadecimal numbers of up to four digits, and %n records how far it got:
  // from "0804 03a8, 0409 04b0" the first pass queries "StringFileInfo/080403a8/FileVersion" and
  // skips the comma, and the next pass starts at " 0409".
  for (const char* p = translations.c_str(); std::sscanf(p, " %4x %4x%n", &language, &code_page, &consumed) == 2;) {
    char query[64];
    std::snprintf(query, sizeof query, "StringFileInfo/%04x%04x/FileVersion", language, code_page);
    result += QueryVersionValue(block, query).value_or("");
    p += consumed;
    if (*p == ',') ++p;
  }
  return result;
}

std::string GetFileVersionText(const std::string& path) {
  if (!FileExists(path)) return {};
  const auto block = ReadVersionBlock(path);
  // A file that cannot be opened as a regular file and one without the section both give this
  // text; a missing file has already given "".
  if (!block || block->empty()) return "None VerSion Supprot";
  return FileVersionOfBlock(*block);
}

}  // namespace qiv
