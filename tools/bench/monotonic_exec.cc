// Writes "mark start <monotonic microseconds>" to standard error and becomes
// the program it is given, so that a start is timed on the same clock as the
// marks the program writes itself.
//   qiv_monotonic_exec <program> [arguments...]
#include <unistd.h>

#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "qiv-DEBUG: mark start %lld\n",
               static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
  std::fflush(stderr);
  execv(argv[1], argv + 1);
  std::perror("qiv_monotonic_exec");
  return 127;
}
