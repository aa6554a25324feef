#include "app/roles.h"

#include <glib.h>
#include <gtkmm.h>

#include "app/uninstall.h"
#include "config/install.h"
#include "config/product_strings.h"
#include "frame/kestrel_q7_dlg.h"
#include "platform/resources.h"
#include "skin/message_box.h"
#include "skin/resource_ids.h"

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
  // Installed or repaired before any window shows.
  InstallLauncher(CurrentInstallPlaces(),
                  {LoadResource(kDefaultsArchiveResource), LoadResource(ResourcePathForId(kLauncherIconId))});

  // The login window, the game host and the cache cleaner plug in here.
  FrameHooks hooks;
  CKestrel_Q7Dlg frame(std::move(hooks));
  return frame.RunModal();
}

}  // namespace qiv
