#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace qiv {

// The update log grows past this and is deleted at the next update run.
inline constexpr std::uint64_t kUpdateLogLimit = 10'485'760;

// "<data folder>res/update.log".
std::string UpdateLogPath();

// One log line as it is stored: UTF-16LE, no byte-order mark, the time fields
// padded with spaces, CR LF at the end. A null time prints the fields of a
// failed time conversion.
std::string FormatUpdateLogLine(const std::tm* local_time, std::string_view message);

// Appends one line with the current local time. The file is held exclusively
// while the line is written; when another writer holds it, or the res folder
// is missing, the line is lost. Returns 0 when written, -1 otherwise.
int WriteUpdateLog(std::string_view message);

// Deletes the log once it has grown past kUpdateLogLimit.
void TrimUpdateLog();

}  // namespace qiv
