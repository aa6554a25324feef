#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace qiv {

// Reads the regular file at path from start to end, handing each block read
// to take; memory stays the same whatever the file's size. False when the
// file cannot be opened as a regular file or a read fails.
bool ReadFileBlocks(const std::string& path, const std::function<void(const unsigned char*, std::size_t)>& take);

// Hands the whole regular file at path to take in one piece, mapped rather
// than read, so a large file costs address space, not heap. False when it
// cannot be opened or mapped.
bool MapWholeFile(const std::string& path, const std::function<void(const unsigned char*, std::size_t)>& take);

}  // namespace qiv
