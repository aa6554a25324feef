#pragma once

#include <string>
#include <string_view>

namespace qiv {

// A settings file in the classic profile format: "[Section]" headers and
// "key=value" lines. Section and key names compare without regard to ASCII
// case; where a file holds a section or key twice, the first one counts.
// Lines end in CR LF when written; CR LF, LF and lone CR are all read.

// Values read back are cut to this many characters.
inline constexpr std::size_t kMaxSettingChars = 259;

// The value of key in section, or fallback when the file, the section or the
// key is missing. Surrounding blanks, and one pair of matching quotes around
// the value, are removed.
std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view fallback);

// Sets key in section, creating the file, the section or the key as needed and
// keeping every other line in its place. The file is replaced atomically.
// Names that would change the file's structure (line breaks, "]" in a section,
// "=" in a key) and values with line breaks are refused. Returns false when
// nothing was written.
bool WriteProfileString(const std::string& path, std::string_view section,
                        std::string_view key, std::string_view value);

}  // namespace qiv
