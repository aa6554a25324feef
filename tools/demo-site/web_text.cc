/*
 * Text helpers for the demo site's HTTP handling: validating and measuring UTF-8, spotting control
 * bytes, percent-decoding and percent-encoding, and parsing form bodies and Cookie headers into a
 * FieldMap. PercentDecode runs IsWellFormedUtf8 on each result, so every decoded name and value is
 * valid UTF-8. ParseFormText builds on PercentDecode in form mode, while cookie values are kept
 * raw.
 */
#include "web_text.h"

#include <cstdint>

namespace demo_site {
namespace {

// Accepts either letter case and returns -1 for any other character, which callers treat as a
// broken escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool IsWellFormedUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    std::size_t extra = 0;
    std::uint32_t code = 0;
    std::uint32_t min = 0;
    // The lead byte fixes how many continuation bytes follow, the payload bits it carries and the
    // smallest code point that length may encode; bytes 0x80–0xBF and 0xF8 upward cannot start a
    // character.
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, code = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, code = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, code = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // Every continuation byte must lie inside the text, so a truncated sequence at the end fails.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and surrogates: C3 A9 gives 0xE9 and passes,
    // while C0 80 gives 0, below its minimum of 0x80, and fails.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) {
    // Counts each byte that is not a 10xxxxxx continuation byte, which equals the code point count
    // only for well-formed text.
    if ((static_cast<std::uint8_t>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x20 || b == 0x7F) return true;
  }
  return false;
}

std::optional<std::string> PercentDecode(std::string_view text, bool form) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // An escape needs two more characters: with "%4", i + 2 reaches the size and decoding fails.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // Escaped bytes are kept as they are, so "%2B" stays '+' while a bare '+' in form mode
      // becomes a space.
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else if (c == '+' && form) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  // Checked once all escapes are joined, since one character may span several escapes: "%C3%A9"
  // passes while "%FF" fails.
  if (!IsWellFormedUtf8(out)) return std::nullopt;
  return out;
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    // Everything else, including space and each byte of multibyte UTF-8, becomes %XY with
    // uppercase hex: a space gives "%20".
    const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                            b == '.' || b == '_' || b == '~';
    if (unreserved) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0x0F]);
    }
  }
  return out;
}

std::optional<FieldMap> ParseFormText(std::string_view text) {
  FieldMap fields;
  std::size_t start = 0;
  // The emptiness test makes an empty text an empty map rather than one empty pair.
  while (start <= text.size() && !text.empty()) {
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view pair = text.substr(start, end - start);
    // Empty pairs from "&&" or a trailing '&' are skipped, and a pair without '=' is a name with
    // an empty value.
    if (!pair.empty()) {
      const std::size_t eq = pair.find('=');
      const auto name = PercentDecode(pair.substr(0, eq), true);
      const auto value = PercentDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true);
      if (!name || !value || name->empty()) return std::nullopt;
      // A repeated name rejects the whole body rather than keeping either value.
      if (!fields.emplace(*name, *value).second) return std::nullopt;
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return fields;
}

FieldMap ParseCookieHeader(std::string_view header) {
  FieldMap cookies;
  std::size_t start = 0;
  while (start < header.size()) {
    std::size_t end = header.find(';', start);
    if (end == std::string_view::npos) end = header.size();
    std::string_view pair = header.substr(start, end - start);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    while (!pair.empty() && pair.back() == ' ') pair.remove_suffix(1);
    const std::size_t eq = pair.find('=');
    // Pairs lacking '=' or with an empty name are dropped, and emplace keeps the first of repeated
    // names.
    if (eq != std::string_view::npos && eq > 0) {
      cookies.emplace(std::string(pair.substr(0, eq)), std::string(pair.substr(eq + 1)));
    }
    start = end + 1;
  }
  return cookies;
}

}  // namespace demo_site
