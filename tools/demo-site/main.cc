// The demo operator site: serves the sign-in pages, the game page and the
// version query on loopback, so the launcher can be run and tested without an
// operator's real site.
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "site.h"

namespace {

constexpr int kDefaultPort = 18631;

void PrintUsage(FILE* to) {
  std::fprintf(to,
               "usage: qiv_demo_site [--port N]\n"
               "  Serves the demo operator site on http://127.0.0.1:N/ (default %d).\n"
               "  With --port 0 a free port is taken; the first line of output names it.\n",
               kDefaultPort);
}

bool ParsePort(const char* text, int* port) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 0 || value > 65535) return false;
  *port = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int port = kDefaultPort;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      if (!ParsePort(argv[++i], &port)) {
        std::fprintf(stderr, "qiv_demo_site: not a port: %s\n", argv[i]);
        return 2;
      }
    } else if (std::strcmp(argv[i], "--help") == 0) {
      PrintUsage(stdout);
      return 0;
    } else {
      PrintUsage(stderr);
      return 2;
    }
  }

  // Signals are taken by one waiting thread, which stops the server cleanly;
  // the server's own threads inherit the blocked mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  demo_site::Site site;
  const int bound = site.Bind(port);
  if (bound < 0) {
    std::fprintf(stderr, "qiv_demo_site: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("listening on http://127.0.0.1:%d/\n", bound);
  std::fflush(stdout);

  // A stop before the server is listening would be lost, so it is repeated
  // until the server has ended.
  std::atomic<bool> ended{false};
  std::thread waiter([&site, &ended, stop_signals] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    while (!ended) {
      site.Stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const bool ran = site.Run();
  ended = true;
  if (ran) {
    waiter.join();
  } else {
    waiter.detach();
  }
  return ran ? 0 : 1;
}
