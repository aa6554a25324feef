// ZIP extraction from memory: whatever the archive, nothing lands outside the
// base folder, nothing there is a link, and every member's path stays below it.
#include <filesystem>
#include <set>
#include <string>

#include "config/zip_extract.h"
#include "fuzz_check.h"

namespace fs = std::filesystem;

namespace {

void CheckMemberPath(std::string_view name) {
  const std::string path = qiv::SafeMemberPath(name);
  if (path.empty()) return;
  FUZZ_CHECK(path.front() != '/' && path.find('\\') == std::string::npos);
  for (const auto& part : fs::path(path)) FUZZ_CHECK(part != ".." && part != ".");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view archive = qiv::fuzz::AsText(data, size);
  CheckMemberPath(archive.substr(0, 256));

  const fs::path outer = fs::path(qiv::fuzz::ScratchFolder()) / "out";
  const fs::path base = outer / "base";
  fs::remove_all(outer);
  fs::create_directories(base);
  // A member named again lands on the same file: it counts as written twice
  // but leaves one file.
  std::set<std::string> paths;
  int named_again = 0;
  const int written = qiv::ExtractArchive(archive, base.string() + "/", [&](std::string_view name) {
    CheckMemberPath(name);
    const std::string path = qiv::SafeMemberPath(name);
    if (!path.empty() && !paths.insert(path).second) ++named_again;
    return true;
  });
  FUZZ_CHECK(written >= -1);

  int entries_outside = 0;
  for (const auto& entry : fs::directory_iterator(outer)) entries_outside += entry.path() != base;
  FUZZ_CHECK(entries_outside == 0);
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(base)) {
    FUZZ_CHECK(!entry.is_symlink());
    files += entry.is_regular_file();
  }
  FUZZ_CHECK(written <= files + named_again || written <= 0);
  fs::remove_all(outer);
  return 0;
}
