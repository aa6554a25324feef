#include "update/hand_over.h"

#include <cerrno>
#include <cstdio>

#include "config/update_log.h"
#include "platform/file_copy.h"
#include "platform/file_md5.h"
#include "platform/file_version.h"
#include "platform/process.h"

namespace qiv {
namespace {

constexpr std::string_view kSeparator = "=====================";

}  // namespace

std::string HandOverCommandLine(const std::string& target) { return "-d " + target; }

void StartHandOver(const std::string& program, const std::string& target) {
  MakeRunnable(program);
  StartProgram(program, HandOverCommandLine(target));
  ExitProcess(0);
}

void RunHandOver(const std::string& command_line) {
  if (command_line == "-d") return;
  // Whatever follows "-d" and the one character after it is the path.
  const std::string target = command_line.size() > 3 ? command_line.substr(3) : std::string();
  // Into a temporary file first, then renamed over the target: the old
  // build may still be running from it.
  if (!CopyFileOver(ExecutablePath(), target, 0755)) {
    char line[64];
    std::snprintf(line, sizeof line, "Update failure.Error Code:%ld", static_cast<long>(errno));
    WriteUpdateLog(line);
    WriteUpdateLog(kSeparator);
    return;
  }
  WriteUpdateLog("Finish download,current file md5=" + FileMd5(target));
  WriteUpdateLog("Update success.Current Version:" + GetFileVersionText(target));
  WriteUpdateLog(kSeparator);
  // Its own path as its whole command line: it starts as a launcher.
  StartProgram(target, target);
  ExitProcess(0);
}

}  // namespace qiv
