#include "app/dispatch.h"

namespace qiv {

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
