#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qiv {

// The game host's command line: "<program>" -frameWnd=<frame> -gameurl=<url>,
// followed by " -spCookie=" when the cookie hand-over file was written. The
// address goes in whole, however long it is.
std::string BuildHostCommandLine(const std::string& program, std::int32_t frame_window, const std::string& game_url,
                                 bool cookie_marker);

// The command line of an early game host, started before sign-in:
// "<program>" -frameWnd=<launcher window> -earlyHost=. It watches the
// launcher's window instead of a frame and waits there for the sign-in.
std::string BuildEarlyHostCommandLine(const std::string& program, std::int32_t launcher_window);

// What a game host is told on its command line.
struct HostParams {
  std::int32_t frame_window = 0;  // 0: absent or not a number
  std::string game_url;           // verbatim, with any trailing space kept
  bool cookie_marker = false;     // "-spCookie=" present
  bool early = false;             // nothing after the handle but " -earlyHost="
};

// Reads "-frameWnd=", "-gameurl=" and "-spCookie=" from the raw command line.
// Searches are case-sensitive and find the first occurrence; "-gameurl=" and
// "-spCookie=" are only looked for after the frame handle. An early host's
// line has no game address, so no address can make a host an early one.
HostParams ParseHostParams(std::string_view command_line);

// What the launcher's starter thread needs, all taken on the main thread
// before the thread starts.
struct GameHostStart {
  std::string program;  // the executable the host runs
  std::int32_t frame_window = 0;
  std::string game_url;
  std::string cookie_text;  // the launcher's cookies of the cookie address
};

// Writes the hand-over file and starts the host process. Runs on the starter
// thread: it touches no window and no web view. Failures are silent: without
// a file the host starts without the marker; a host that does not start
// leaves the frame without a game. Returns the host's pid, or -1.
int StartGameHost(const GameHostStart& start);

}  // namespace qiv
