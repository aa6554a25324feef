#pragma once

#include <string>
#include <string_view>

#include "host/game_host_start.h"

namespace qiv {

// The first test of the start-up that a command line meets.
enum class StartTest {
  kHandOver,          // begins with "-d"
  kConfirmUninstall,  // is "-u" or ends with " -u"
  kRemoveInstall,     // begins with "-u"
  kNone,              // the game-host parameters decide
};
StartTest FirstMatchingTest(std::string_view command_line);

// The roles one process can play. Each is entered through one of these.
class RoleHandlers {
 public:
  virtual ~RoleHandlers() = default;
  // Returns when there was nothing to hand over or the hand-over failed.
  virtual void RunHandOver(const std::string& command_line) = 0;
  virtual void ConfirmUninstall() = 0;
  virtual void RemoveInstallation(const std::string& command_line) = 0;
  virtual void ImportHandedOverCookies() = 0;
  virtual int RunGameHost(const HostParams& params) = 0;
  virtual int RunLauncher() = 0;
};

// Picks this process's role from its raw command line and runs it. Returns the
// process's exit code.
int DispatchRole(const std::string& command_line, RoleHandlers& roles);

}  // namespace qiv
