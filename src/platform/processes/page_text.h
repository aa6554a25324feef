#pragma once

#include <string>

namespace qiv {

// Bodies longer than this are cut here: more than any page the launcher asks for.
inline constexpr std::size_t kMaxPageBytes = 1 << 20;

// The body of the page at address as text, or "" when it cannot be fetched or
// the server answers with a status of 400 or above. Redirects are followed.
// Bytes that are not UTF-8 become U+FFFD. Bounded in time, so an unanswering
// server cannot hold the caller for ever.
std::string FetchPageText(const std::string& address);

}  // namespace qiv
