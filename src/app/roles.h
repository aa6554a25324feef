#pragma once

#include <utility>

#include "app/dispatch.h"
#include "config/places.h"

namespace qiv {

// The roles of a real process, wired to the subsystems that play them.
class ProcessRoles final : public RoleHandlers {
 public:
  ProcessRoles(bool has_display, Places places) : has_display_(has_display), places_(std::move(places)) {}

  void RunHandOver(const std::string& command_line) override;
  void ConfirmUninstall() override;
  void RemoveInstallation(const std::string& command_line) override;
  void ImportHandedOverCookies() override;
  int RunGameHost(const HostParams& params) override;
  int RunLauncher() override;

 private:
  bool has_display_;
  const Places places_;
  std::string handed_over_cookies_;
};

}  // namespace qiv
