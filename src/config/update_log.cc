#include "config/update_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "config/settings.h"
#include "config/utf8.h"

namespace qiv {
namespace {

constexpr std::string_view kModuleTag = "UpdateModule";

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string UpdateLogPath() { return GetDataFolder() + "res/update.log"; }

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
  std::snprintf(stamp, sizeof stamp, "%2d-%2d-%2d %2d:%2d:%2d : \t", t->tm_year + 1900, t->tm_mon + 1, t->tm_mday,
                t->tm_hour, t->tm_min, t->tm_sec);
  std::string line = stamp;
  line.append(kModuleTag).append("\t").append(message).append("\r\n");
  return Utf8ToUtf16Le(line);
}

int WriteUpdateLog(std::string_view message) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  const std::string line = FormatUpdateLogLine(localtime_r(&now, &local) ? &local : nullptr, message);

  // Never created through a link; the res folder must already exist.
  const int fd = open(UpdateLogPath().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  bool ok = flock(fd, LOCK_EX | LOCK_NB) == 0;
  ok = ok && lseek(fd, 0, SEEK_END) >= 0 && WriteAll(fd, line);
  close(fd);  // also releases the lock
  return ok ? 0 : -1;
}

void TrimUpdateLog() {
  const std::string path = UpdateLogPath();
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > kUpdateLogLimit) {
    unlink(path.c_str());
  }
}

}  // namespace qiv
