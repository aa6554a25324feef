/*
 * Extracts chosen members of a ZIP archive held in memory into a folder. The minizip reader sees
 * the archive through the Mem* callbacks over one MemoryStream. ExtractArchive walks the members,
 * asks want about each raw name and cleans it with SafeMemberPath. It then creates the member's
 * folders and passes each file member to ExtractCurrent. ExtractCurrent writes the member through
 * AtomicReplace under a size cap, then restores its times.
 */
#include "config/zip_extract.h"

#include <unzip.h>

#include <array>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/files/file_io.h"
#include "platform/files/folders.h"

namespace qiv {
namespace {

// No member of the archive we carry comes near this; it keeps a damaged or
// hostile size field from filling the disk.
constexpr std::uint64_t kMaxMemberBytes = 64ull << 20;

// The archive bytes seen as a read-only file by the ZIP reader.
struct MemoryStream {
  std::string_view bytes;
  std::uint64_t position = 0;
};

voidpf ZCALLBACK MemOpen(voidpf opaque, const void* /*name*/, int mode) {
  // Any mode other than plain reading is refused, and the name is ignored: opaque already is the
  // archive, and the same object serves as the handle.
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  auto* stream = static_cast<MemoryStream*>(opaque);
  stream->position = 0;
  return stream;
}

uLong ZCALLBACK MemRead(voidpf /*opaque*/, voidpf handle, void* buffer, uLong size) {
  auto* stream = static_cast<MemoryStream*>(handle);
  if (stream->position >= stream->bytes.size()) return 0;
  const std::uint64_t left = stream->bytes.size() - stream->position;
  // A read at the end returns fewer bytes than asked, or 0 once nothing is left.
  const uLong n = static_cast<uLong>(std::min<std::uint64_t>(size, left));
  std::memcpy(buffer, stream->bytes.data() + stream->position, n);
  stream->position += n;
  return n;
}

uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK MemTell(voidpf /*opaque*/, voidpf handle) { return static_cast<MemoryStream*>(handle)->position; }

long ZCALLBACK MemSeek(voidpf /*opaque*/, voidpf handle, ZPOS64_T offset, int origin) {
  auto* stream = static_cast<MemoryStream*>(handle);
  std::uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      base = 0;
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      base = stream->position;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      base = stream->bytes.size();
      break;
    default:
      return -1;
  }
  // The reader steps backwards with a wrapped-around offset, so the sum is
  // taken modulo 2^64 like the reader computes it.
  const std::uint64_t target = base + offset;
  // Seeking exactly to the end is allowed and beyond it fails; with the wrap, position 100 and a
  // current-relative offset of 2^64 - 22 give 78.
  if (target > stream->bytes.size()) return -1;
  stream->position = target;
  return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf) { return 0; }
int ZCALLBACK MemError(voidpf, voidpf) { return 0; }

std::uint32_t ReadLe16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t ReadLe32(const unsigned char* p) {
  // Byte 3 is cast before its shift so that its top bit lands in an unsigned value, not a signed
  // int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Times of the "UT" (extended timestamp) extra field.
struct UtTimes {
  std::optional<std::uint32_t> modified;
  std::optional<std::uint32_t> accessed;
};

UtTimes ParseUtField(const std::vector<unsigned char>& extra) {
  UtTimes times;
  std::size_t pos = 0;
  // Each extra block is a 16-bit id and a 16-bit size followed by that many bytes; a block that
  // runs past the end stops the walk.
  while (pos + 4 <= extra.size()) {
    const std::uint32_t id = ReadLe16(&extra[pos]);
    const std::size_t size = ReadLe16(&extra[pos + 2]);
    const std::size_t data = pos + 4;
    if (data + size > extra.size()) break;
    // Only the first matching block is read. Bit 0 of flags announces the modification time and
    // bit 1 the access time, which follows it when both are present.
    if (id == 0x5455 && size >= 1) {
      const unsigned flags = extra[data];
      std::size_t at = data + 1;
      if ((flags & 1) && at + 4 <= data + size) {
        times.modified = ReadLe32(&extra[at]);
        at += 4;
      }
      // The central directory's copy carries the modification time only.
      if ((flags & 2) && at + 4 <= data + size) times.accessed = ReadLe32(&extra[at]);
      return times;
    }
    pos = data + size;
  }
  return times;
}

time_t DosTimeAsLocal(const tm_unz& dos) {
  std::tm tm{};
  tm.tm_sec = static_cast<int>(dos.tm_sec);
  tm.tm_min = static_cast<int>(dos.tm_min);
  tm.tm_hour = static_cast<int>(dos.tm_hour);
  tm.tm_mday = static_cast<int>(dos.tm_mday);
  tm.tm_mon = static_cast<int>(dos.tm_mon);
  // The year arrives in full and is made relative to 1900; tm_isdst -1 lets mktime settle daylight
  // saving for that date.
  tm.tm_year = static_cast<int>(dos.tm_year) - 1900;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// Creates every folder of relative below base; false when one cannot be had.
bool EnsureFolders(const std::string& base, std::string_view relative) {
  std::string path = base;
  std::size_t start = 0;
  while (start < relative.size()) {
    const auto slash = relative.find('/', start);
    const auto end = slash == std::string_view::npos ? relative.size() : slash;
    path.append("/").append(relative.substr(start, end - start));
    // For base "/b" and "x/y", "/b/x" and then "/b/x/y" are ensured; an empty relative creates
    // nothing and succeeds.
    if (!EnsureFolder(path)) return false;
    start = end + 1;
  }
  return true;
}

// Extracts the current member to target through a temporary file that only
// replaces target once the member has been read whole and its checksum matched.
bool ExtractCurrent(unzFile zip, const std::string& target, const unz_file_info64& info, const UtTimes& central) {
  // The declared size is checked first; the running total below catches members whose actual data
  // exceeds what they declare.
  if (info.uncompressed_size > kMaxMemberBytes) return false;
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;

  // 65535 is the largest extra field a 16-bit length allows; a negative result from the reader
  // leaves the field empty.
  std::vector<unsigned char> local_extra(65535);
  const int local_size = unzGetLocalExtrafield(zip, local_extra.data(), static_cast<unsigned>(local_extra.size()));
  local_extra.resize(local_size > 0 ? static_cast<std::size_t>(local_size) : 0);
  const UtTimes local = ParseUtField(local_extra);

  AtomicReplace out(target);
  if (!out.is_open()) {
    unzCloseCurrentFile(zip);
    return false;
  }
  bool ok = true;
  std::uint64_t total = 0;
  std::array<char, 16384> buffer;
  for (;;) {
    const int n = unzReadCurrentFile(zip, buffer.data(), buffer.size());
    if (n == 0) break;
    total += n > 0 ? static_cast<std::uint64_t>(n) : 0;
    if (n < 0 || total > kMaxMemberBytes || !out.Write(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
      ok = false;
      break;
    }
  }
  // Reports a checksum mismatch once the whole member has been read.
  ok = unzCloseCurrentFile(zip) == UNZ_OK && ok;
  // A failed read, size cap, write or checksum returns here before the commit, so target is not
  // replaced.
  if (!ok || !out.Commit(0644)) return false;

  time_t modified = DosTimeAsLocal(info.tmu_date);
  // The modification time comes from the local UT field, else the central UT field, else the DOS
  // date read as local time; the access time falls back to it.
  if (local.modified)
    modified = static_cast<time_t>(*local.modified);
  else if (central.modified)
    modified = static_cast<time_t>(*central.modified);
  const time_t accessed = local.accessed ? static_cast<time_t>(*local.accessed) : modified;
  SetFileTimes(target, accessed, modified);
  return true;
}

}  // namespace

std::string SafeMemberPath(std::string_view name) {
  // A drive prefix such as "C:" goes first, then every leading slash or backslash, so no absolute
  // path survives.
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    name.remove_prefix(2);
  }
  while (!name.empty() && (name.front() == '/' || name.front() == '\\')) name.remove_prefix(1);

  std::size_t keep_from = 0;
  // Everything up to the end of the last climbing step goes, in either separator style:
  // "C:\a\..\b/./c" has become "a\..\b/./c" and now becomes "b/./c".
  for (const std::string_view step : {"\\..\\", "\\../", "/../", "/..\\"}) {
    const auto at = name.rfind(step);
    if (at != std::string_view::npos) keep_from = std::max(keep_from, at + step.size());
  }
  name.remove_prefix(keep_from);

  // What the rules above leave (a leading "../", a trailing "/..") would still
  // climb out of the base folder, so such parts go as well.
  std::string path;
  std::size_t start = 0;
  while (start <= name.size()) {
    const auto end = name.find_first_of("/\\", start);
    const auto part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Empty, "." and ".." parts are dropped and the rest are joined with "/", so "b/./c" gives
    // "b/c" and "../x" gives "x".
    if (!part.empty() && part != "." && part != "..") {
      if (!path.empty()) path.push_back('/');
      path.append(part);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return path;
}

int ExtractArchive(std::string_view archive, const std::string& base_folder,
                   const std::function<bool(std::string_view name)>& want) {
  MemoryStream stream{archive};
  zlib_filefunc64_def functions{MemOpen, MemRead, MemWrite, MemTell, MemSeek, MemClose, MemError, &stream};
  unzFile zip = unzOpen2_64("archive", &functions);
  if (!zip) return -1;

  int written = 0;
  // Iteration ends after the last member, or at the first member the reader cannot step to, and
  // keeps whatever was already extracted.
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    std::array<char, 1024> name_buffer{};
    std::vector<unsigned char> extra(65535);
    if (unzGetCurrentFileInfo64(zip, &info, name_buffer.data(), name_buffer.size() - 1, extra.data(),
                                static_cast<uLong>(extra.size()), nullptr, 0) != UNZ_OK) {
      continue;
    }
    const std::size_t name_size = std::min<std::size_t>(info.size_filename, name_buffer.size() - 1);
    const std::string name(name_buffer.data(), name_size);
    extra.resize(std::min<std::size_t>(info.size_file_extra, extra.size()));
    if (!want(name)) continue;

    const std::string relative = SafeMemberPath(name);
    // Names that clean to nothing, such as "../" or "/", are skipped.
    if (relative.empty()) continue;
    // A folder is known only by a trailing separator in its raw name; only its folders are made,
    // and it is not counted.
    const bool is_folder = name.back() == '/' || name.back() == '\\';
    const auto slash = relative.rfind('/');
    const std::string_view parent = is_folder                    ? std::string_view(relative)
                                    : slash == std::string::npos ? std::string_view()
                                                                 : std::string_view(relative).substr(0, slash);
    if (!EnsureFolders(base_folder, parent) || is_folder) continue;
    if (ExtractCurrent(zip, base_folder + "/" + relative, info, ParseUtField(extra))) ++written;
  }
  unzClose(zip);
  // The count of files extracted, which is 0 when none were; only an archive that cannot be opened
  // gives -1.
  return written;
}

}  // namespace qiv
