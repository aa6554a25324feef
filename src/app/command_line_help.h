// The two command lines that only ask about the program: they are answered on
// standard output before any display is opened or any file is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qiv {

// The answer to a command line of exactly one argument "--help" or
// "--version"; nothing for every other command line, which goes to the role
// dispatch unchanged. version is the program's file version.
std::optional<std::string> CommandLineAnswer(int argc, const char* const* argv, std::string_view version);

}  // namespace qiv
