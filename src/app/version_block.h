#pragma once

#include <string_view>

namespace qiv {

// The version block that this executable carries, as its text.
std::string_view VersionBlockText();

}  // namespace qiv
