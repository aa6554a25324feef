#pragma once

#include <string_view>

namespace qiv {

// A debug line "mark <event> <monotonic microseconds>" for timing the
// launcher from outside (under G_MESSAGES_DEBUG); free when debug output is off.
void DebugMark(std::string_view event);

}  // namespace qiv
