#include "app/roles.h"

#include <glib.h>
#include <gtkmm.h>

#include "app/uninstall.h"
#include "config/install.h"
#include "config/product_strings.h"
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

  Gtk::Window window;
  window.set_title(LoadProductString(kIdsLauncherTitle));
  window.set_default_size(1000, 700);
  window.set_position(Gtk::WIN_POS_CENTER);
  const auto loop = Glib::MainLoop::create();
  window.signal_hide().connect([&loop] { loop->quit(); });
  window.show_all();
  loop->run();
  return 0;
}

}  // namespace qiv
