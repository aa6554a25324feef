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
               "usage: qiv_demo_site [--port N] [--offer FILE [--offer-rate KIB]]\n"
               "  Serves the demo operator site on http://127.0.0.1:N/ (default %d).\n"
               "  With --port 0 a free port is taken; the first line of output names it.\n"
               "  --offer FILE offers the launcher build FILE to every other version, with\n"
               "  its signature FILE.minisig (made with the demo key when missing);\n"
               "  --offer-rate sends it at KIB kibibytes a second.\n",
               kDefaultPort);
}

bool ParseNumber(const char* text, long max, long* number) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 0 || value > max) return false;
  *number = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long port = kDefaultPort;
  long rate_kib = 0;
  const char* offer_path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      if (!ParseNumber(argv[++i], 65535, &port)) {
        std::fprintf(stderr, "qiv_demo_site: not a port: %s\n", argv[i]);
        return 2;
      }
    } else if (std::strcmp(argv[i], "--offer") == 0 && i + 1 < argc) {
      offer_path = argv[++i];
    } else if (std::strcmp(argv[i], "--offer-rate") == 0 && i + 1 < argc) {
      if (!ParseNumber(argv[++i], 1L << 30, &rate_kib)) {
        std::fprintf(stderr, "qiv_demo_site: not a rate: %s\n", argv[i]);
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
  if (offer_path) {
    std::string error;
    auto offer = demo_site::LoadUpdateOffer(offer_path, &error);
    if (!offer) {
      std::fprintf(stderr, "qiv_demo_site: %s\n", error.c_str());
      return 1;
    }
    offer->bytes_per_second = static_cast<std::uint64_t>(rate_kib) * 1024;
    site.SetUpdateOffer(std::move(*offer));
  }
  const int bound = site.Bind(static_cast<int>(port));
  if (bound < 0) {
    std::fprintf(stderr, "qiv_demo_site: cannot listen on 127.0.0.1:%ld\n", port);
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
