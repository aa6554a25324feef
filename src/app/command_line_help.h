// The two command lines that only ask about the program: they are answered on
// standard output before any display is opened or any file is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/places.h"

namespace qiv {

// The answer to a command line of exactly one argument "--help" or
// "--version"; nothing for every other command line, which goes to the role
// dispatch unchanged. version is the program's file version; the help names
// the settings file, the update log and the web caches of places.
std::optional<std::string> CommandLineAnswer(int argc, const char* const* argv, std::string_view version,
                                             const Places& places);

}  // namespace qiv
