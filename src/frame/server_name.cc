/*
 * Pulls the server name out of the game address: it percent-decodes the address, repairs it to
 * UTF-8, then cuts out the text after "svname".
 */
#include "frame/server_name.h"

#include "config/utf8.h"

namespace qiv {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" needs two more bytes after it, so a "%4" at the end is copied as it stands. "%41b"
    // gives "Ab".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string ExtractServerName(std::string_view game_url) {
  const std::string text = ToValidUtf8(PercentDecode(game_url));
  const std::string_view view(text);
  // Decoding comes first, so an escaped key also matches, and only the first occurrence counts.
  // "?svname=Foo/x" gives "Foo".
  const auto at = view.find("svname");
  if (at == std::string_view::npos) return {};
  std::size_t start = at + 6;
  if (start >= view.size()) return {};
  start += Utf8SequenceLength(view, start);  // the one separator character
  const auto end = view.find('/', start);
  return std::string(view.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

}  // namespace qiv
