// The settings file: any file content, section, key and value. A refused write
// leaves the file as it was; an accepted one reads back, and leaves every
// other key's value where it was.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "config/profile_file.h"
#include "config/utf8.h"
#include "fuzz_check.h"

namespace {

// Strips spaces and tabs at both ends only, and all-blank text gives empty; for example " a b\t"
// gives "a b".
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Lowercases ASCII letters only, so every other byte compares as it is.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Six NUL-separated parts: the file's starting content, the section, key and value to write, and
  // a second section and key whose value is watched.
  const auto [file, section, key, value, other_section, other_key] =
      qiv::fuzz::SplitAtNul<6>(qiv::fuzz::AsText(data, size));
  const std::string path = qiv::fuzz::ScratchFolder() + "/systemset.ini";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  // The "\x01missing" default tells an absent key apart from an empty value.
  const std::string other_before = qiv::ReadProfileString(path, other_section, other_key, "\x01missing");

  if (!qiv::WriteProfileString(path, section, key, value)) {
    FUZZ_CHECK(Contents(path) == file);
    return 0;
  }
  // Read-back is checked only for a section and key that carry no outer spaces or tabs.
  if (Trim(section) == section && Trim(key) == key) {
    std::string_view expected = Trim(value);
    // A pair of matching single or double quotes around the trimmed value is dropped, so ' "ab" '
    // must read back as ab, cut to kMaxSettingChars.
    if (expected.size() >= 2 && (expected.front() == '"' || expected.front() == '\'') &&
        expected.back() == expected.front()) {
      expected = expected.substr(1, expected.size() - 2);
    }
    FUZZ_CHECK(qiv::ReadProfileString(path, section, key, "\x01missing") ==
               qiv::CutUtf8(expected, qiv::kMaxSettingChars));
  }
  // The watched key is skipped when it names the written one: sections compare case-insensitively,
  // keys also after trimming, so "Main" and " Key " match "main" and "key".
  if (Lower(other_section) != Lower(section) || Lower(Trim(other_key)) != Lower(Trim(key))) {
    FUZZ_CHECK(qiv::ReadProfileString(path, other_section, other_key, "\x01missing") == other_before);
  }
  return 0;
}
