#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qiv {

// Text is UTF-8 throughout the launcher. These helpers treat a byte that does
// not start a well-formed sequence as one character of its own, so text that
// is not valid UTF-8 is never split into garbage nor makes them read past it.

// Length in bytes of the well-formed UTF-8 sequence at text[pos], or 1.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);

// The first max_chars characters of text; never cuts inside a sequence.
std::string_view CutUtf8(std::string_view text, std::size_t max_chars);

// Keeps well-formed UTF-8 and turns every other byte into U+FFFD.
std::string ToValidUtf8(std::string_view bytes);

// UTF-16 little-endian bytes of text; ill-formed bytes become U+FFFD.
std::string Utf8ToUtf16Le(std::string_view text);

}  // namespace qiv
