/*
 * Checks which roles DispatchRole enters for a given command line, and in what order.
 * RecordingRoles records each call as a short word, and its two final roles return different
 * numbers, 7 for the game host and 3 for the launcher, so a test can see from the return value
 * which role ended the run. The table covers hand-over lines, uninstall lines, host lines, and
 * lines with broken parameters or random text, which all end in the launcher.
 */
#include "app/dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qiv {
namespace {

// Records the roles entered, in order, as short words.
class RecordingRoles : public RoleHandlers {
 public:
  std::vector<std::string> calls;
  HostParams host;

  void RunHandOver(const std::string& command_line) override { calls.push_back("handover:" + command_line); }
  void ConfirmUninstall() override { calls.push_back("confirm"); }
  void RemoveInstallation(const std::string& command_line) override { calls.push_back("remove:" + command_line); }
  void ImportHandedOverCookies() override { calls.push_back("cookies"); }
  // The host role records the parameters it was given so a test can check the parsed values.
  int RunGameHost(const HostParams& params) override {
    host = params;
    calls.push_back("host");
    return 7;
  }
  int RunLauncher() override {
    calls.push_back("launcher");
    return 3;
  }
};

struct DispatchCase {
  std::string command_line;
  std::vector<std::string> calls;
};

class DispatchTest : public testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTest, EntersTheRolesInOrder) {
  RecordingRoles roles;
  DispatchRole(GetParam().command_line, roles);
  EXPECT_EQ(roles.calls, GetParam().calls) << "command line: " << GetParam().command_line;
}

// The program's own path in quotes, standing for a line that holds nothing but the executable.
const std::string kExe = "\"/home/p/.local/share/qiv/jorv/qiv_jorv\"";

INSTANTIATE_TEST_SUITE_P(
    StartTests, DispatchTest,
    testing::Values(DispatchCase{kExe, {"launcher"}}, DispatchCase{"/usr/bin/qiv_jorv 1", {"launcher"}},
                    DispatchCase{"", {"launcher"}}, DispatchCase{"-", {"launcher"}},
                    DispatchCase{"-d", {"handover:-d", "launcher"}},
                    DispatchCase{"-d /tmp/new build", {"handover:-d /tmp/new build", "launcher"}},
                    // The hand-over test comes first: a "-d" line is never an uninstall.
                    DispatchCase{"-d /x -u", {"handover:-d /x -u", "launcher"}},
                    DispatchCase{kExe + " -u", {"confirm"}}, DispatchCase{"/home/p/my games/qiv_jorv -u", {"confirm"}},
                    DispatchCase{"-u /home/p/my games/qiv_jorv", {"remove:-u /home/p/my games/qiv_jorv"}},
                    // Two characters: the last-two test matches first.
                    DispatchCase{"-u", {"confirm"}}, DispatchCase{"-D /x", {"launcher"}},
                    DispatchCase{"-U /x", {"launcher"}}, DispatchCase{kExe + " -U", {"launcher"}},
                    DispatchCase{kExe + " -frameWnd=1234 -gameurl=http://g/play -spCookie=", {"cookies", "host"}},
                    DispatchCase{kExe + " -frameWnd=1234 -gameurl=http://g/play", {"host"}},
                    DispatchCase{kExe + " -frameWnd=1234", {"launcher"}},
                    DispatchCase{kExe + " -frameWnd=abc -gameurl=http://g/", {"launcher"}},
                    // The cookie import runs whatever the frame handle is.
                    DispatchCase{kExe + " -frameWnd=abc -gameurl=http://g/ -spCookie=", {"cookies", "launcher"}},
                    DispatchCase{"\xff\xfe\x80 -frame\xc3", {"launcher"}},
                    // A game address that ends in "-u" is still the host's, and "-u" glued
                    // to another word is no uninstall command.
                    DispatchCase{kExe + " -frameWnd=12345 -gameurl=http://127.0.0.1:18631/x?svname=S1-u", {"host"}},
                    DispatchCase{kExe + " -frameWnd=abc -gameurl=http://g/?svname=S1-u", {"launcher"}},
                    DispatchCase{kExe + "-u", {"launcher"}}, DispatchCase{"x-u", {"launcher"}}));

TEST(DispatchTest, LongCommandLineEndsInTheLauncher) {
  RecordingRoles roles;
  // An argument of 100,000 characters still leads only to the launcher, which the return value 3
  // confirms.
  EXPECT_EQ(DispatchRole(kExe + " " + std::string(100'000, 'x'), roles), 3);
  EXPECT_EQ(roles.calls, std::vector<std::string>{"launcher"});
}

TEST(DispatchTest, HostGetsTheParsedParameters) {
  RecordingRoles roles;
  EXPECT_EQ(DispatchRole(kExe + " -frameWnd=1234 -gameurl=http://g/p?a=1 -spCookie=", roles), 7);
  EXPECT_EQ(roles.host.frame_window, 1234);
  // The expected game address keeps the space that came before -spCookie.
  EXPECT_EQ(roles.host.game_url, "http://g/p?a=1 ");
  EXPECT_TRUE(roles.host.cookie_marker);
}

}  // namespace
}  // namespace qiv
