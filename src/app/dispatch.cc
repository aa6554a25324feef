#include "app/dispatch.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace qiv {
namespace {

constexpr std::string_view kFrameFlag = "-frameWnd=";
constexpr std::string_view kUrlFlag = "-gameurl=";
constexpr std::string_view kCookieFlag = "-spCookie=";

// The C library's decimal conversion, kept to the 32 bits a handle travels in:
// out-of-range numbers saturate as they do where long has 32 bits.
std::int32_t ParseHandle(std::string_view digits) {
  const std::string text(digits);
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace

HostParams ParseHostParams(std::string_view command_line) {
  HostParams params;
  std::string_view rest = command_line;

  if (const auto frame = rest.find(kFrameFlag); frame != std::string_view::npos) {
    rest = rest.substr(frame + kFrameFlag.size());
    if (const auto space = rest.find(' '); space != std::string_view::npos) {
      params.frame_window = ParseHandle(rest.substr(0, space));
      rest = rest.substr(space);
    }
  }

  if (const auto url = rest.find(kUrlFlag); url != std::string_view::npos) {
    const auto begin = url + kUrlFlag.size();
    const auto cookie = rest.find(kCookieFlag);
    if (cookie == std::string_view::npos) {
      params.game_url = std::string(rest.substr(begin));
    } else if (cookie > begin) {
      params.game_url = std::string(rest.substr(begin, cookie - begin));
    }
  }

  params.cookie_marker = rest.find(kCookieFlag) != std::string_view::npos;
  return params;
}

StartTest FirstMatchingTest(std::string_view command_line) {
  // A text shorter than two characters is its own first and last two.
  // Comparing bytes is enough: the patterns are ASCII, and no byte of a
  // multi-byte UTF-8 character is.
  const auto first_two = command_line.substr(0, 2);
  const auto last_two = command_line.substr(command_line.size() < 2 ? 0 : command_line.size() - 2);
  if (first_two == "-d") return StartTest::kHandOver;
  // "-u" must stand as the last argument of its own: a game address ending in
  // "-u" (a server named "S1-u") is no uninstall command.
  if (last_two == "-u" && (command_line.size() == 2 || command_line.ends_with(" -u"))) {
    return StartTest::kConfirmUninstall;
  }
  if (first_two == "-u") return StartTest::kRemoveInstall;
  return StartTest::kNone;
}

int DispatchRole(const std::string& command_line, RoleHandlers& roles) {
  switch (FirstMatchingTest(command_line)) {
    case StartTest::kHandOver:
      roles.RunHandOver(command_line);
      break;  // returned: nothing was handed over, so the start goes on
    case StartTest::kConfirmUninstall:
      roles.ConfirmUninstall();
      return 0;
    case StartTest::kRemoveInstall:
      roles.RemoveInstallation(command_line);
      return 0;
    case StartTest::kNone:
      break;
  }

  const HostParams params = ParseHostParams(command_line);
  if (params.cookie_marker) roles.ImportHandedOverCookies();
  if (params.frame_window != 0) return roles.RunGameHost(params);
  return roles.RunLauncher();
}

}  // namespace qiv
