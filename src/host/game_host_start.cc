/*
 * Builds and reads the game host's command line and starts the host process. The two builders
 * write the flag strings that ParseHostParams searches for, so all three must keep the same flags
 * and order. StartGameHost writes the cookie hand-over file first and passes only whether that
 * write succeeded as the cookie marker.
 */
#include "host/game_host_start.h"

#include <climits>
#include <cstdlib>

#include "host/cookie_hand_over.h"
#include "platform/processes/process.h"

namespace qiv {
namespace {

constexpr std::string_view kFrameFlag = "-frameWnd=";
constexpr std::string_view kUrlFlag = "-gameurl=";
constexpr std::string_view kCookieFlag = "-spCookie=";
// The leading space lets ParseHostParams compare the whole rest after the handle against this
// string.
constexpr std::string_view kEarlyTail = " -earlyHost=";

// The C library's decimal conversion, kept to the 32 bits a handle travels in:
// out-of-range numbers saturate as they do where long has 32 bits.
std::int32_t ParseHandle(std::string_view digits) {
  const std::string text(digits);
  // strtol stops at the first non-digit, so text without leading digits yields 0.
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::string BuildHostCommandLine(const std::string& program, std::int32_t frame_window, const std::string& game_url,
                                 bool cookie_marker) {
  std::string line = "\"" + program + "\" ";
  line.append(kFrameFlag).append(std::to_string(frame_window)).append(" ").append(kUrlFlag).append(game_url);
  if (cookie_marker) line.append(" ").append(kCookieFlag);
  return line;
}

std::string BuildEarlyHostCommandLine(const std::string& program, std::int32_t launcher_window) {
  std::string line = "\"" + program + "\" ";
  line.append(kFrameFlag).append(std::to_string(launcher_window)).append(kEarlyTail);
  return line;
}

HostParams ParseHostParams(std::string_view command_line) {
  HostParams params;
  std::string_view rest = command_line;

  if (const auto frame = rest.find(kFrameFlag); frame != std::string_view::npos) {
    rest = rest.substr(frame + kFrameFlag.size());
    if (const auto space = rest.find(' '); space != std::string_view::npos) {
      params.frame_window = ParseHandle(rest.substr(0, space));
      // The space is kept, so "-frameWnd=5 -earlyHost=" leaves " -earlyHost=", which equals
      // kEarlyTail.
      rest = rest.substr(space);
      params.early = rest == kEarlyTail;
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

int StartGameHost(const GameHostStart& start) {
  bool written = false;
  // Stays false when there is no path or the write fails, so the host gets no marker.
  if (const auto path = HandOverFilePath()) written = WriteHandOverFile(*path, start.cookie_text);
  return StartProcess(BuildHostCommandLine(start.program, start.frame_window, start.game_url, written));
}

}  // namespace qiv
