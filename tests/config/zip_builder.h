// Builds ZIP archives in memory for the extraction tests, with any member
// names, times and extra fields a hostile or damaged archive could carry.
#pragma once

#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qiv::testing_zip {

// One archive member. Its name and content are stored exactly as given, and the DOS time defaults
// to 2024-03-09 14:30:20.
struct Member {
  Member(std::string n, std::string c, std::optional<std::uint32_t> ut = std::nullopt)
      : name(std::move(n)), content(std::move(c)), ut_mtime(ut) {}
  std::string name;
  std::string content;
  std::optional<std::uint32_t> ut_mtime;                                     // a "UT" extra field with this time
  int year = 2024, month = 3, day = 9, hour = 14, minute = 30, second = 20;  // DOS time
};

inline std::string UtField(std::uint32_t mtime) {
  // The standard extended-timestamp layout: the "UT" tag, a two-byte size of 5, a flags byte with
  // only the modification bit set, then the time as four little-endian bytes.
  std::string field = {'U', 'T', 5, 0, 1};
  for (int i = 0; i < 4; ++i) field.push_back(static_cast<char>((mtime >> (8 * i)) & 0xff));
  return field;
}

inline std::string BuildZip(const std::vector<Member>& members) {
  // mkstemp fills in the X's and creates the file; it is closed at once and minizip recreates it.
  char path[] = "/tmp/qiv-zip-XXXXXX";
  const int fd = mkstemp(path);
  close(fd);
  zipFile zip = zipOpen64(path, APPEND_STATUS_CREATE);
  for (const Member& m : members) {
    zip_fileinfo info{};
    // minizip's date counts months from 0, hence month - 1; the year is passed in full.
    info.tmz_date = {static_cast<uInt>(m.second), static_cast<uInt>(m.minute),    static_cast<uInt>(m.hour),
                     static_cast<uInt>(m.day),    static_cast<uInt>(m.month - 1), static_cast<uInt>(m.year)};
    const std::string extra = m.ut_mtime ? UtField(*m.ut_mtime) : std::string();
    // The same extra bytes go into the local and the central header, and content is deflated at
    // the default level.
    zipOpenNewFileInZip64(zip, m.name.c_str(), &info, extra.data(), static_cast<uInt>(extra.size()), extra.data(),
                          static_cast<uInt>(extra.size()), nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0);
    zipWriteInFileInZip(zip, m.content.data(), static_cast<unsigned>(m.content.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The temporary file is removed once read, so the archive lives only in the returned string.
  unlink(path);
  return bytes.str();
}

}  // namespace qiv::testing_zip
