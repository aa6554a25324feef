#pragma once

#include <optional>
#include <string>
#include <string_view>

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
std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view fallback);

// The text with key in section set, creating the section or the key as needed
// and keeping every other line in its place. Names that would change the
// file's structure (line breaks, "]" in a section, "=" in a key) and values
// with line breaks are refused with nothing.
std::optional<std::string> SetProfileValue(std::string_view text, std::string_view section,
                                           std::string_view key, std::string_view value);

// Sets key in section of the file at path (see SetProfileValue), creating the
// file when it is missing. Writers in every process take turns; the file is
// replaced atomically and durably, and written through a symbolic link to the
// link's target. A file that is there but cannot be read whole is left as it
// is. Returns false when nothing was written; when written, *written (if
// given) gets the file's new text.
bool WriteProfileString(const std::string& path, std::string_view section,
                        std::string_view key, std::string_view value, std::string* written = nullptr);

}  // namespace qiv
