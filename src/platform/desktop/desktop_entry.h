#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qiv {

// What a menu or desktop launcher file holds.
struct DesktopEntry {
  std::string name;       // shown under the icon
  std::string target;     // program to run
  std::string arguments;  // appended to the quoted program as they stand
  std::string icon;       // icon name of the theme, or an icon file; empty for none
  // Further keys, written in this order after the icon: a key with its locale
  // ("Comment[zh_CN]") and its value, as it stands (lists end in ';').
  std::vector<std::pair<std::string, std::string>> fields;
};

// A program path quoted for an Exec line: inside double quotes, with '"', '`',
// '$' and '\' escaped, and '%' doubled so it is not taken for a field code.
std::string QuoteExecProgram(std::string_view program);

// A value escaped as a desktop-file string (backslash, line breaks, tabs).
std::string EscapeDesktopString(std::string_view value);

// The text of a launcher file for entry.
std::string DesktopEntryText(const DesktopEntry& entry);

// Writes the launcher file at path (replacing one that is there), makes it
// executable and, where the desktop keeps file metadata, marks it trusted, so
// that it launches from the desktop without a question. Returns whether the
// file was saved.
bool WriteDesktopEntry(const std::string& path, const DesktopEntry& entry);

}  // namespace qiv
