/*
 * Starts the demo site as a child with --port 0 and reads the port it prints from a pipe on its
 * standard output. When a request log is given, the child's stderr goes to that file. The
 * destructor sends SIGTERM and waits up to 5 seconds, then kills and reaps the child. pid_ of -1
 * marks a failed spawn and port_ of 0 a site that named no port.
 */
#include "support/demo_site_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace qiv::test {
namespace {

constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr auto kStopLimit = std::chrono::seconds(5);

// The first line the site writes: "listening on http://127.0.0.1:<port>/".
int ReadPort(int fd) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  // Each poll gets only the time left, so the whole wait stays within kStartLimit.
  while (line.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) return 0;
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return 0;
    line.append(buffer, static_cast<std::size_t>(got));
  }
  const std::size_t colon = line.rfind(':');
  if (colon == std::string::npos) return 0;
  return std::atoi(line.c_str() + colon + 1);
}

}  // namespace

DemoSiteProcess::DemoSiteProcess(const std::string& request_log) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  if (!request_log.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, request_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  }
  char program[] = QIV_DEMO_SITE_PATH;
  char port_option[] = "--port";
  char any_port[] = "0";
  char* argv[] = {program, port_option, any_port, nullptr};
  if (posix_spawn(&pid_, program, &actions, nullptr, argv, environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write end lets a child that exits make read return 0 at once instead of
  // waiting out the deadline.
  close(pipe_fds[1]);
  if (pid_ > 0) port_ = ReadPort(pipe_fds[0]);
  close(pipe_fds[0]);
}

DemoSiteProcess::~DemoSiteProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kStopLimit;
  while (waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string DemoSiteProcess::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

bool DemoSiteProcess::Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

}  // namespace qiv::test
