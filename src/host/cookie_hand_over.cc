/*
 * Hands session cookies from launcher to game host through files in the temporary folder: one
 * plain cookie-text file, and one file per early host holding a length-prefixed game address
 * followed by the cookie text. Taking a file reads its first line and deletes it. The host then
 * cuts the handed-over text into the cookie pieces that its store lacks.
 */
#include "host/cookie_hand_over.h"

#include <charconv>

#include "platform/files/folders.h"
#include "platform/files/private_file.h"

namespace qiv {
namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

// Gives an empty view when text is all white space; " a=1 " gives first 1, last 3 and returns
// "a=1".
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kWhiteSpace);
  return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<std::string> HandOverFilePath() {
  const auto folder = TempFolder();
  if (!folder) return std::nullopt;
  // No separator is added, so the folder's text must end with one.
  return *folder + kHandOverFileName;
}

bool WriteHandOverFile(const std::string& path, const std::string& cookie_text) {
  return WritePrivateFile(path, cookie_text);
}

std::string TakeHandedOverCookies() {
  const auto path = HandOverFilePath();
  if (!path) return {};
  // A missing file or a line longer than the limit becomes an empty text.
  return TakeFirstLine(*path, kMaxHandOverBytes).value_or(std::string());
}

std::optional<std::string> EarlyHandOverFilePath(int host_pid) {
  const auto folder = TempFolder();
  if (!folder || host_pid <= 0) return std::nullopt;
  return *folder + "tarnix_qiv_early_" + std::to_string(host_pid) + ".tmp";
}

// "<bytes of the address> <address><cookie text>": the address is taken by
// its length, so no character of it can end it early.
bool WriteEarlyHandOver(const std::string& path, const EarlyHandOver& hand_over) {
  // A line end in either part would cut the line the reader takes, so such input is refused.
  if (hand_over.game_url.find('\n') != std::string::npos || hand_over.cookie_text.find('\n') != std::string::npos) {
    return false;
  }
  return WritePrivateFile(path,
                          std::to_string(hand_over.game_url.size()) + " " + hand_over.game_url + hand_over.cookie_text);
}

std::optional<EarlyHandOver> TakeEarlyHandOver(const std::string& path) {
  const auto line = TakeFirstLine(path, 2 * kMaxHandOverBytes);
  if (!line) return std::nullopt;
  const std::size_t space = line->find(' ');
  if (space == std::string::npos || space == 0) return std::nullopt;
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(line->data(), line->data() + space, length);
  // The digits must fill everything before the space, and the length must fit in the text after
  // it; "3 abck=v" gives "abc" and "k=v".
  if (error != std::errc() || end != line->data() + space || length == 0 || length > line->size() - space - 1) {
    return std::nullopt;
  }
  return EarlyHandOver{line->substr(space + 1, length), line->substr(space + 1 + length)};
}

std::vector<std::string> CookiePiecesToSet(std::string_view handed_over, std::string_view existing) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = handed_over.find(';', start);
    // At the last piece, npos as the count takes the rest of the text.
    const std::string_view piece = handed_over.substr(start, end == std::string_view::npos ? end : end - start);
    // A substring match: an empty piece is always found, so it is skipped.
    if (existing.find(piece) == std::string_view::npos) {
      // A piece of white space alone names no cookie.
      if (const std::string_view trimmed = Trim(piece); !trimmed.empty()) pieces.emplace_back(trimmed);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return pieces;
}

}  // namespace qiv
