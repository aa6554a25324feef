#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace demo_site {

using FieldMap = std::map<std::string, std::string, std::less<>>;

// Decodes %XY escapes (and '+' as a space when form is set). Nothing for a
// broken escape or for a result that is not well-formed UTF-8.
std::optional<std::string> PercentDecode(std::string_view text, bool form);

// Escapes every byte outside the unreserved set of RFC 3986.
std::string PercentEncode(std::string_view text);

// Parses "a=1&b=2" strictly: nothing when an escape is broken, a value is not
// UTF-8, or a name is empty or repeats. An empty text is an empty map.
std::optional<FieldMap> ParseFormText(std::string_view text);

// The Cookie header's "a=1; b=2" pairs; malformed pairs are skipped.
FieldMap ParseCookieHeader(std::string_view header);

bool IsWellFormedUtf8(std::string_view text);

// True when text holds a control character (below 0x20, or 0x7F).
bool HasControlCharacter(std::string_view text);

// Number of characters (code points) of well-formed UTF-8 text.
std::size_t Utf8Length(std::string_view text);

}  // namespace demo_site
