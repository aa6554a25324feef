#include "app/roles.h"

#include <glib.h>
#include <gtkmm.h>

#include "app/uninstall.h"
#include "config/install.h"
#include "config/product_strings.h"
#include "frame/kestrel_q7_dlg.h"
#include "login/kestrel_login.h"
#include "platform/window_property.h"
#include "skin/message_box.h"

namespace qiv {

void ProcessRoles::RunHandOver(const std::string& /*command_line*/) {
  // No build to hand over to yet: the start goes on as a launcher.
}

void ProcessRoles::ConfirmUninstall() {
  // Without a display nobody can answer, and no answer counts as cancel.
  if (!has_display_) return;
  if (ShowMessageBox(nullptr, kUninstallTitle, UninstallQuestion()) == kMessageBoxCancel) return;
  StartRemovalStage(CurrentInstallPlaces());
}

void ProcessRoles::RemoveInstallation(const std::string& command_line) {
  qiv::RemoveInstallation(command_line, CurrentInstallPlaces());
}

void ProcessRoles::ImportHandedOverCookies() {}

int ProcessRoles::RunGameHost(const HostParams& /*params*/) { return 0; }

int ProcessRoles::RunLauncher() {
  if (!has_display_) {
    g_printerr("%s: cannot open the X display\n", g_get_prgname());
    return 1;
  }
  // The game host and the cache cleaner plug in here.
  FrameHooks hooks;
  // Sign-in comes first. The login window also installs or repairs the
  // launcher before it shows; the version check joins it with the self-update.
  hooks.run_login = [] {
    CKestrelLogin login;
    login.DoModal();
    return login.GetGameUrl();
  };
  CKestrel_Q7Dlg frame(std::move(hooks));
  // Which server the frame shows, readable from outside on its window.
  frame.signal_realize().connect([&frame] {
    SetWindowTextProperty(frame.get_window()->gobj(), "_QIV_SERVER_NAME", frame.server_name());
  });
  return frame.RunModal();
}

}  // namespace qiv
