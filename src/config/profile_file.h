#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace qiv {

// A settings file in the classic profile format: "[Section]" headers and
// "key=value" lines. Section and key names compare without regard to ASCII
// case; where a file holds a section or key twice, the first one counts.
// Lines end in CR LF when written; CR LF, LF and lone CR are all read.

// Values read back are cut to this many characters.
inline constexpr std::size_t kMaxSettingChars = 259;

// A larger file is no settings file of ours: it reads as unreadable.
inline constexpr std::size_t kMaxProfileBytes = 1 << 20;

// The file's text; empty when it is missing or cannot be read whole (not a
// regular file, larger than kMaxProfileBytes, a failed read). Never waits on
// a FIFO.
std::string ReadProfileText(const std::string& path);

// The value of key in section of a file's text, or fallback when the section
// or the key is missing. Surrounding blanks, and one pair of matching quotes
// around the value, are removed.
std::string ProfileValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view fallback);

// ProfileValue of the file at path as it is now.
std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback);

// The text with key in section set, creating the section or the key as needed
// and keeping every other line in its place. Names that would change the
// file's structure (line breaks, "]" in a section, "=" in a key) and values
// with line breaks are refused with nothing.
std::optional<std::string> SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                                           std::string_view value);

// Sets key in section of the file at path (see SetProfileValue), creating the
// file when it is missing. Writers in every process take turns; the file is
// replaced atomically and durably, and written through a symbolic link to the
// link's target. A file that is there but cannot be read whole is left as it
// is. Returns false when nothing was written; when written, *written (if
// given) gets the file's new text.
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key, std::string_view value,
                        std::string* written = nullptr);

// The writes of one job (the installation) to one file, as WriteProfileString
// makes them: the keys of one Write go in under a single turn of the lock and
// a single replacement, and once the lock could not be had in time, later
// writes of the same job give up at once instead of waiting again.
class ProfileWriter {
 public:
  explicit ProfileWriter(std::string path) : path_(std::move(path)) {}
  // Every key of entries set in section; false when nothing was written.
  bool Write(std::string_view section, std::span<const std::pair<std::string, std::string>> entries,
             std::string* written = nullptr);
  bool Write(std::string_view section, std::string_view key, std::string_view value, std::string* written = nullptr);

 private:
  std::string path_;
  bool lock_missed_ = false;
};

}  // namespace qiv
