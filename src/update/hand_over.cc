#include "update/hand_over.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/install_run.h"
#include "platform/files/file_copy.h"
#include "platform/files/file_io.h"
#include "platform/files/file_md5.h"
#include "platform/files/file_version.h"
#include "platform/processes/process.h"

namespace qiv {
namespace {

constexpr std::string_view kSeparator = "=====================";

}  // namespace

std::string HandOverCommandLine(const std::string& target) { return "-d " + target; }

bool StartHandOver(int program, const std::string& target, const UpdateLog& log) {
  // Started through the descriptor, never by its name in the folder, which
  // could name another file by now.
  const std::string path = DescriptorPath(program);
  // The new build may copy itself over the installed executable, which the
  // installation may be writing right now: it goes first. One that never
  // ends keeps this build running rather than racing it.
  if (!AwaitInstallWorker(kInstallWaitLimit)) {
    log.Write(std::string("ERROR!Update start failed:") + std::strerror(EBUSY));
    return false;
  }
  if (MakeRunnable(path) && StartProgram(path, HandOverCommandLine(target)) >= 0) ExitProcess(0);
  log.Write(std::string("ERROR!Update start failed:") + std::strerror(errno));
  return false;
}

void RunHandOver(const std::string& command_line, const Places& places) {
  if (command_line == "-d") return;
  const UpdateLog log(places.update_log);
  // Whatever follows "-d" and the one character after it is the path.
  const std::string target = command_line.size() > 3 ? command_line.substr(3) : std::string();
  // The running file itself, not whatever its name in the cache folder
  // names now; into a temporary file first, then renamed over the target:
  // the old build may still be running from it.
  if (!CopyFileOver(RunningProgramFile(), target, 0755)) {
    char line[64];
    std::snprintf(line, sizeof line, "Update failure.Error Code:%ld", static_cast<long>(errno));
    log.Write(line);
    log.Write(kSeparator);
    return;
  }
  log.Write("Finish download,current file md5=" + FileMd5(target));
  log.Write("Update success.Current Version:" + GetFileVersionText(target));
  log.Write(kSeparator);
  // Its own path as its whole command line: it starts as a launcher.
  StartProgram(target, target);
  ExitProcess(0);
}

}  // namespace qiv
