/*
 * Formats timestamped UTF-16LE log lines and appends them to the update log under an exclusive
 * lock; Trim removes the log once it is too large.
 */
#include "config/update_log.h"

#include <cstdio>

#include "config/utf8.h"
#include "platform/files/append_file.h"
#include "platform/files/folders.h"

namespace qiv {
namespace {

constexpr std::string_view kModuleTag = "UpdateModule";

}  // namespace

std::string FormatUpdateLogLine(const std::tm* t, std::string_view message) {
  const std::tm failed = [] {
    std::tm tm{};
    tm.tm_year = -1900;
    tm.tm_mon = -1;
    tm.tm_hour = tm.tm_min = tm.tm_sec = -1;
    return tm;
  }();
  if (!t) t = &failed;
  char stamp[96];
  // %2d pads with spaces, so 9:05:07 prints as " 9: 5: 7"; a null time prints " 0- 0- 0 -1:-1:-1".
  std::snprintf(stamp, sizeof stamp, "%2d-%2d-%2d %2d:%2d:%2d : \t", t->tm_year + 1900, t->tm_mon + 1, t->tm_mday,
                t->tm_hour, t->tm_min, t->tm_sec);
  std::string line = stamp;
  line.append(kModuleTag).append("\t").append(message).append("\r\n");
  return Utf8ToUtf16Le(line);
}

int UpdateLog::Write(std::string_view message) const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  const std::string line = FormatUpdateLogLine(localtime_r(&now, &local) ? &local : nullptr, message);

  // Never created through a link, never appended to another file's second
  // name; the res folder must already exist.
  AppendFile log(path_, 0644);
  const bool ok = log.TryLock() && log.Write(line.data(), line.size());
  // Close runs even after a failed lock or write, and 0 needs all three steps to succeed.
  return log.Close() && ok ? 0 : -1;
}

void UpdateLog::Trim() const {
  // Only a regular file is removed; anything else at the path is left where it is.
  if (const auto facts = FileFactsOf(path_); facts && facts->regular && facts->size > kUpdateLogLimit) {
    RemoveFile(path_);
  }
}

}  // namespace qiv
