// The host's split of the handed-over cookie text.
#include "fuzz_check.h"
#include "host/cookie_hand_over.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [handed, existing] = qiv::fuzz::SplitAtNul<2>(qiv::fuzz::AsText(data, size));
  const auto pieces = qiv::CookiePiecesToSet(handed, existing);
  std::size_t bytes = 0;
  for (const auto& piece : pieces) {
    FUZZ_CHECK(piece.find(';') == std::string::npos);
    FUZZ_CHECK(handed.find(piece) != std::string_view::npos);
    if (!piece.empty()) FUZZ_CHECK(!IsBlank(piece.front()) && !IsBlank(piece.back()));
    bytes += piece.size();
  }
  FUZZ_CHECK(bytes <= handed.size());

  // Nothing is set twice over what the store already holds: the text's own
  // pieces, given as the store, leave nothing to set.
  FUZZ_CHECK(qiv::CookiePiecesToSet(handed, handed).empty());
  return 0;
}
