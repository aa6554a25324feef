#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>

namespace qiv {

// The update log grows past this and is deleted at the next update run.
inline constexpr std::uint64_t kUpdateLogLimit = 10'485'760;

// One log line as it is stored: UTF-16LE, no byte-order mark, the time fields
// padded with spaces, CR LF at the end. A null time prints the fields of a
// failed time conversion.
std::string FormatUpdateLogLine(const std::tm* local_time, std::string_view message);

// The update log at one path (the installation's is Places::update_log).
class UpdateLog {
 public:
  explicit UpdateLog(std::string path) : path_(std::move(path)) {}

  // Appends one line with the current local time. The file is held
  // exclusively while the line is written; when another writer holds it, or
  // the res folder is missing, the line is lost. Returns 0 when written, -1
  // otherwise.
  int Write(std::string_view message) const;

  // Deletes the log once it has grown past kUpdateLogLimit.
  void Trim() const;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace qiv
