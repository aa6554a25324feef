// Prints how the update's download, digest and copy compare with curl, md5sum
// and cp on the same file over loopback: wall time, throughput and peak memory of each,
// for two file sizes, so that memory can be seen not to grow with the file.
// Every figure is a whole program from exec to exit: the update's download
// (with its digest and signature check), FileMd5 and CopyFileOver run as this program in
// a mode of its own, so both sides pay the same start. The two sides take
// turns going first. Each run prints a line "<name> (runs)", then the median
// of each a line "<name>". BENCH_RUNS (3) sets the number of pairs.
//   update_bench [MiB ...]   (default: 10 100)
//   update_bench --download <address> <root>  |  --md5 <file>  |  --copy <file> <target>   (one run, for the above)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "config/places.h"
#include "platform/files/file_copy.h"
#include "platform/files/file_md5.h"
#include "update/update_module.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
  double seconds = 0;
  long peak_kib = 0;
  bool ok = false;
};

// Runs fn in a child process: its wall time and its own peak memory.
Run InChild(const std::function<bool()>& fn) {
  std::fflush(stdout);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) _exit(fn() ? 0 : 1);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {std::chrono::duration<double>(Clock::now() - start).count(), usage.ru_maxrss,
          WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

Run Command(std::vector<std::string> args, const std::string& output = "/dev/null") {
  return InChild([&] {
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDOUT_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    return false;
  });
}

// The installation's places below the bench's temporary folder root.
qiv::Places PlacesUnder(const fs::path& root) {
  qiv::PlaceRoots roots;
  roots.data_home = (root / "data").string();
  roots.cache_home = (root / "cache").string();
  roots.config_home = (root / "config").string();
  roots.programs = (root / "data/applications").string();
  roots.machine_store = (root / "store").string();
  roots.running_executable = (root / "downloads/qiv_jorv").string();
  return qiv::MakePlaces(roots);
}

// The update's own download of address into the cache folder below root, as
// the launcher runs it: true when it has been checked and handed over.
bool Download(const std::string& address, const fs::path& root) {
  qiv::CUpdateModule module(PlacesUnder(root));
  bool handed_over = false;
  module.set_running_version("1.0.1.0");
  module.set_hand_over([&](int, const std::string&) { return handed_over = true; });
  module.DownloadUpdate(address);
  return handed_over;
}

Run MedianOf(std::vector<Run> runs) {
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  return runs[(runs.size() - 1) / 2];
}

void Print(const char* what, const Run& run, double mib) {
  std::printf("  %-34s %7.3f s %8.1f MiB/s %8ld KiB peak%s\n", what, run.seconds, mib / run.seconds, run.peak_kib,
              run.ok ? "" : "  (FAILED)");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--download") return Download(argv[2], argv[3]) ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "--md5") return qiv::FileMd5(argv[2]).size() == 32 ? 0 : 1;
  if (argc == 4 && std::string(argv[1]) == "--copy") return qiv::CopyFileOver(argv[2], argv[3]) ? 0 : 1;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10, 100};
  const char* runs_text = std::getenv("BENCH_RUNS");
  const int pairs = std::max(1, runs_text ? std::atoi(runs_text) : 3);
  const std::string self = fs::read_symlink("/proc/self/exe").string();

  const fs::path root = fs::temp_directory_path() / ("qiv-update-bench-" + std::to_string(getpid()));
  fs::create_directories(PlacesUnder(root).res);

  for (const int mib : sizes) {
    const fs::path file = root / "build", payload = root / "payload", version_block = root / "version";
    {
      std::mt19937_64 random(42);
      std::ofstream out(payload, std::ios::binary);
      std::vector<std::uint64_t> block(1 << 14);
      for (long written = 0; written < static_cast<long>(mib) << 20; written += block.size() * 8) {
        for (auto& word : block) word = random();
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
      }
    }
    // Only a build of a higher version is taken: the random bytes ride in an
    // executable whose version block says so.
    std::ofstream(version_block) << "VarFileInfo/Translation=0804 03a8\nStringFileInfo/080403a8/FileVersion=99.0.0.0\n";
    if (!Command({"objcopy", "--add-section", ".qiv_version=" + version_block.string(), "--add-section",
                  ".payload=" + payload.string(), "/bin/true", file.string()})
             .ok) {
      return 1;
    }
    fs::remove(file.string() + ".minisig");

    // The demo site serves the file and its signature on a free port.
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string site = QIV_DEMO_SITE_PATH, port_flag = "--port", zero = "0", offer = "--offer", path = file.string();
    char* site_argv[] = {site.data(), port_flag.data(), zero.data(), offer.data(), path.data(), nullptr};
    pid_t site_pid = -1;
    if (posix_spawn(&site_pid, site.c_str(), &actions, nullptr, site_argv, environ) != 0) return 1;
    close(pipe_fds[1]);
    char line[128] = {};
    FILE* out = fdopen(pipe_fds[0], "r");
    if (!out || !std::fgets(line, sizeof line, out)) return 1;
    const std::string base = std::string(line).substr(std::string(line).find("http://"));
    const std::string url = base.substr(0, base.find_last_not_of("/\n") + 1) + "/update/vaelor-launcher";

    std::printf("%d MiB over loopback\n", mib);
    const fs::path copy = root / "curl-copy", cp_copy = root / "cp-copy", our_copy = root / "our-copy";
    struct Side {
      const char* name;
      std::vector<std::string> command;
      std::vector<Run> runs;
    };
    std::vector<std::array<Side, 2>> contests{
        {Side{"curl", {"curl", "-s", "-o", copy.string(), url}, {}},
         Side{"update download", {self, "--download", url, root.string()}, {}}},
        {Side{"md5sum", {"md5sum", file.string()}, {}}, Side{"FileMd5", {self, "--md5", file.string()}, {}}},
        {Side{"cp", {"cp", file.string(), cp_copy.string()}, {}},
         Side{"CopyFileOver", {self, "--copy", file.string(), our_copy.string()}, {}}},
    };
    for (auto& sides : contests) {
      for (int i = 0; i < pairs; ++i) {
        for (int k = 0; k < 2; ++k) {
          Side& side = sides[(i + k) % 2];
          side.runs.push_back(Command(side.command));
          Print((std::string(side.name) + " (runs)").c_str(), side.runs.back(), mib);
        }
      }
      for (const Side& side : sides) Print(side.name, MedianOf(side.runs), mib);
    }

    kill(site_pid, SIGTERM);
    waitpid(site_pid, nullptr, 0);
    std::fclose(out);
  }
  fs::remove_all(root);
  return 0;
}
