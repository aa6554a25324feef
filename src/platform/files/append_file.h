#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/file_io.h"

namespace qiv {

// A file written at its end: opened for appending, created with mode when
// missing, and only when it is a regular file of ours with no other name
// (never through a symbolic link or into a planted hard link). Closed when
// the object goes.
class AppendFile {
 public:
  explicit AppendFile(const std::string& path, mode_t mode = 0600);
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  bool is_open() const { return fd_.is_open(); }
  int fd() const { return fd_.get(); }
  // The file's size when it was opened.
  std::uint64_t size() const { return size_; }
  // Takes the file for this object alone, without waiting; false when
  // someone else holds it.
  bool TryLock();
  // Writes all of the bytes; false, with error() telling why, when it cannot.
  bool Write(const char* bytes, std::size_t count);
  // Closes the file; false when the last of its data could not be written.
  bool Close();
  const std::string& error() const { return error_; }

 private:
  Fd fd_;
  std::uint64_t size_ = 0;
  std::string error_;
};

}  // namespace qiv
