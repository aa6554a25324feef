#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qiv {

// Creates or truncates a regular file that only its owner may read (mode
// 0600) and writes bytes into it. Never follows a symbolic link and never
// writes into anything but a regular file of ours with no other name (a hard
// link planted under the name is refused). True when every byte is written.
bool WritePrivateFile(const std::string& path, std::string_view bytes);

// Reads the first line of a regular file (without its line end; a "\r" before
// the "\n" is dropped too) and then deletes the file. Nothing when the file
// cannot be opened, is not a regular file of ours with one name or is reached
// through a symbolic link; those are left alone. A first line longer than max_bytes reads as
// empty, but the file is still deleted.
std::optional<std::string> TakeFirstLine(const std::string& path, std::size_t max_bytes);

}  // namespace qiv
