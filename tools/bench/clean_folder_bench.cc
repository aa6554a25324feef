// Times the cache folder clean against `rm -rf` on the same tree: 50,000
// files in nested folders, built anew for each. Prints both times and their
// ratio; it is a measurement, not a test.
//   qiv_clean_folder_bench [FOLDER]    (default: a new folder under /tmp)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files/clean_folder.h"

extern char** environ;

namespace {

constexpr int kFiles = 50000;
constexpr int kTopFolders = 50;
constexpr int kSubFolders = 10;  // each top folder holds this many, 100 files each

void BuildTree(const std::string& root) {
  int made = 0;
  for (int t = 0; t < kTopFolders; ++t) {
    for (int s = 0; s < kSubFolders; ++s) {
      const std::string folder = root + "/t" + std::to_string(t) + "/s" + std::to_string(s) + "/leaf";
      std::filesystem::create_directories(folder);
      for (int f = 0; f < kFiles / (kTopFolders * kSubFolders); ++f, ++made) {
        const int fd = open((folder + "/f" + std::to_string(f)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
          (void)!write(fd, "cached", 6);
          close(fd);
        }
      }
    }
  }
  sync();
  std::printf("built %d files under %s\n", made, root.c_str());
}

template <typename F>
double Seconds(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string base = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string() + "/qiv-bench";
  const std::string ours = base + "/ours";
  const std::string theirs = base + "/rm";
  std::filesystem::remove_all(base);

  BuildTree(ours);
  const double clean = Seconds([&] { qiv::CleanFolder(ours); });
  const bool emptied = std::filesystem::is_empty(ours);

  BuildTree(theirs);
  const double rm = Seconds([&] {
    char program[] = "/bin/rm";
    char flags[] = "-rf";
    std::string target = theirs;
    char* args[] = {program, flags, target.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, args, environ) == 0) waitpid(pid, nullptr, 0);
  });
  std::filesystem::remove_all(base);

  std::printf("CleanFolder: %.3f s%s\n", clean, emptied ? "" : " (folder not empty!)");
  std::printf("rm -rf:      %.3f s\n", rm);
  std::printf("ratio:       %.2fx (target at most 1.5x)\n", rm > 0 ? clean / rm : 0.0);
  return emptied ? 0 : 1;
}
