// The raw command line's role dispatch. Any text picks exactly one role; a
// game host's command line as the launcher builds it is always a game host's,
// with the frame and address it was given.
#include <string>
#include <vector>

#include "app/dispatch.h"
#include "fuzz_check.h"
#include "host/game_host_start.h"

namespace {

class RecordingRoles : public qiv::RoleHandlers {
 public:
  std::vector<std::string> roles;
  qiv::HostParams host;
  void RunHandOver(const std::string&) override { roles.push_back("handover"); }
  void ConfirmUninstall() override { roles.push_back("confirm"); }
  void RemoveInstallation(const std::string&) override { roles.push_back("remove"); }
  void ImportHandedOverCookies() override { roles.push_back("cookies"); }
  int RunGameHost(const qiv::HostParams& params) override {
    host = params;
    roles.push_back("host");
    return 0;
  }
  int RunLauncher() override {
    roles.push_back("launcher");
    return 0;
  }
};

bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = qiv::fuzz::AsText(data, size);
  {
    RecordingRoles roles;
    qiv::DispatchRole(std::string(bytes), roles);
    // At most a hand-over and a cookie import before the role itself, and
    // exactly one role that owns the process.
    FUZZ_CHECK(!roles.roles.empty() && roles.roles.size() <= 3);
    const std::string& last = roles.roles.back();
    FUZZ_CHECK(last == "confirm" || last == "remove" || last == "host" || last == "launcher");
    for (std::size_t i = 0; i + 1 < roles.roles.size(); ++i) {
      FUZZ_CHECK(roles.roles[i] == (i == 0 && bytes.starts_with("-d") ? "handover" : "cookies"));
    }
    const qiv::HostParams params = qiv::ParseHostParams(bytes);
    FUZZ_CHECK(params.game_url.size() <= bytes.size());
    FUZZ_CHECK(bytes.find(params.game_url) != std::string_view::npos);
  }

  // The input as a program path, a frame number and a game address. The
  // browser's addresses hold no blanks, and the path is the installed
  // program's, without quotes or the host's own flags.
  const auto [program, frame_text, url] = qiv::fuzz::SplitAtNul<3>(bytes);
  if (Holds(program, "\"") || Holds(program, "-frameWnd=") || Holds(program, "-gameurl=") ||
      Holds(program, "-spCookie=") || url.find_first_of(" \t\n\r\v\f") != std::string_view::npos ||
      Holds(url, "-spCookie=")) {
    return 0;
  }
  std::uint32_t hash = 1;
  for (unsigned char c : frame_text) hash = hash * 31 + c;
  const auto frame = static_cast<std::int32_t>(hash == 0 ? 1 : hash);
  for (const bool cookies : {false, true}) {
    RecordingRoles roles;
    qiv::DispatchRole(qiv::BuildHostCommandLine(std::string(program), frame, std::string(url), cookies), roles);
    FUZZ_CHECK(roles.roles.back() == "host");
    FUZZ_CHECK(roles.roles.size() == (cookies ? 2u : 1u));
    FUZZ_CHECK(roles.host.frame_window == frame);
    FUZZ_CHECK(roles.host.game_url == std::string(url) + (cookies ? " " : ""));
  }
  return 0;
}
