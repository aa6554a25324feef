#pragma once

#include <string>
#include <string_view>

namespace qiv {

// Undoes %XX escapes byte by byte; a "%" without two hexadecimal digits after
// it stays as it is.
std::string PercentDecode(std::string_view text);

// The server name the title strip shows, taken from the game address: the
// decoded text that starts one character after "svname" (the "=", normally)
// and runs to the next "/" or the end. Empty without "svname". Bytes that do
// not form UTF-8 come out as U+FFFD, so the result is always valid UTF-8.
std::string ExtractServerName(std::string_view game_url);

}  // namespace qiv
