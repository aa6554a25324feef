#pragma once

#include <glib.h>

#include <string_view>

namespace qiv {

// A debug line "mark <event> <monotonic microseconds>" for timing the
// launcher from outside (under G_MESSAGES_DEBUG); free when debug output is off.
void DebugMark(std::string_view event);

// A failure the player is not told about still leaves a debug line for the
// developer: "<what>: <the error's message>". Frees error; null is no failure.
void DebugFailure(std::string_view what, GError* error);

}  // namespace qiv
