#pragma once

#include "app/dispatch.h"

namespace qiv {

// The roles of a real process, wired to the subsystems that play them.
class ProcessRoles final : public RoleHandlers {
 public:
  explicit ProcessRoles(bool has_display) : has_display_(has_display) {}

  void RunHandOver(const std::string& command_line) override;
  void ConfirmUninstall() override;
  void RemoveInstallation(const std::string& command_line) override;
  void ImportHandedOverCookies() override;
  int RunGameHost(const HostParams& params) override;
  int RunLauncher() override;

 private:
  bool has_display_;
  std::string handed_over_cookies_;
};

}  // namespace qiv
