#include "host/game_host_start.h"

#include "host/cookie_hand_over.h"
#include "platform/process.h"

namespace qiv {

std::string BuildHostCommandLine(const std::string& program, std::int32_t frame_window, const std::string& game_url,
                                 bool cookie_marker) {
  std::string line = "\"" + program + "\" -frameWnd=" + std::to_string(frame_window) + " -gameurl=" + game_url;
  if (cookie_marker) line += " -spCookie=";
  return line;
}

int StartGameHost(const GameHostStart& start) {
  bool written = false;
  if (const auto path = HandOverFilePath()) written = WriteHandOverFile(*path, start.cookie_text);
  return StartProcess(BuildHostCommandLine(start.program, start.frame_window, start.game_url, written));
}

}  // namespace qiv
