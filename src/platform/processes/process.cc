/*
 * Thin POSIX wrappers for the launcher's process handling: its own command line and executable,
 * starting a program through posix_spawn without a shell, killing, exiting at once, and one last
 * callback when SIGTERM arrives.
 */
#include "platform/processes/process.h"

#include <glib-unix.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

extern char** environ;

namespace qiv {

std::string JoinCommandLine(int argc, const char* const* argv) {
  std::string text;
  for (int i = 0; i < argc && argv[i]; ++i) {
    if (i > 0) text.push_back(' ');
    text.append(argv[i]);
  }
  return text;
}

int CurrentProcessId() { return static_cast<int>(getpid()); }

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  // readlink does not terminate the text, so the string is built from exactly the n bytes it
  // returned.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string ExecutableBaseName() {
  const std::string path = ExecutablePath();
  // With no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path comes back.
  return path.substr(path.rfind('/') + 1);
}

std::string RunningProgramFile() { return "/proc/self/exe"; }

std::string ProgramOfCommandLine(std::string_view command_line) {
  if (!command_line.empty() && command_line.front() == '"') {
    const auto close = command_line.find('"', 1);
    // "\"/opt/my app/run\" -x" gives /opt/my app/run; a quote that is never closed takes the rest
    // of the text.
    return std::string(command_line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  return std::string(command_line.substr(0, command_line.find(' ')));
}

int StartProcess(const std::string& command_line) {
  return StartProgram(ProgramOfCommandLine(command_line), command_line);
}

int StartProgram(const std::string& program, const std::string& command_line) {
  if (program.empty()) {
    errno = ENOENT;
    return -1;
  }
  std::string arg0 = command_line;
  // argv needs writable strings, hence the copy. posix_spawn does not search PATH and returns its
  // error instead of setting errno.
  char* argv[] = {arg0.data(), nullptr};
  pid_t pid = -1;
  if (const int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ); error != 0) {
    errno = error;
    return -1;
  }
  return pid;
}

void EndProcess(int pid) {
  if (pid > 0) kill(pid, SIGKILL);
}

bool MakeRunnable(const std::string& path) { return chmod(path.c_str(), 0755) == 0; }

void ExitProcess(int code) {
  std::fflush(nullptr);
  // _exit skips the flushing of stdio that exit would do.
  _exit(code);
}

void RunBeforeTermination(std::function<void()> before) {
  auto* held = new std::function<void()>(std::move(before));  // for the process's life
  g_unix_signal_add(
      SIGTERM,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        std::fflush(nullptr);
        // After before has run, the default action is restored and the signal raised again, so the
        // process ends just as SIGTERM would have ended it.
        signal(SIGTERM, SIG_DFL);
        raise(SIGTERM);
        return G_SOURCE_REMOVE;
      },
      held);
}

}  // namespace qiv
