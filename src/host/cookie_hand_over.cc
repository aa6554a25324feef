#include "host/cookie_hand_over.h"

#include "platform/folders.h"
#include "platform/private_file.h"

namespace qiv {
namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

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
  return *folder + kHandOverFileName;
}

bool WriteHandOverFile(const std::string& path, const std::string& cookie_text) {
  return WritePrivateFile(path, cookie_text);
}

std::string TakeHandedOverCookies() {
  const auto path = HandOverFilePath();
  if (!path) return {};
  return TakeFirstLine(*path, kMaxHandOverBytes).value_or(std::string());
}

std::vector<std::string> CookiePiecesToSet(std::string_view handed_over, std::string_view existing) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = handed_over.find(';', start);
    const std::string_view piece = handed_over.substr(start, end == std::string_view::npos ? end : end - start);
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
