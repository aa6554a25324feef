#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qiv {

// A file written at its end: opened for appending, created with mode 0600
// when missing, never through a symbolic link, and only when it is a regular
// file. Closed when the object goes.
class AppendFile {
 public:
  explicit AppendFile(const std::string& path);
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  bool is_open() const { return fd_ >= 0; }
  // The file's size when it was opened.
  std::uint64_t size() const { return size_; }
  // Writes all of the bytes; false, with error() telling why, when it cannot.
  bool Write(const char* bytes, std::size_t count);
  // Closes the file; false when the last of its data could not be written.
  bool Close();
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::string error_;
};

}  // namespace qiv
