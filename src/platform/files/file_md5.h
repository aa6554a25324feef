#pragma once

#include <string>

namespace qiv {

// The MD5 digest of a file's bytes as 32 lower-case hexadecimal digits, or ""
// when the file cannot be opened or read. The file is streamed, so memory
// stays the same whatever its size.
std::string FileMd5(const std::string& path);

}  // namespace qiv
