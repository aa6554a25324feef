#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include "app/dispatch.h"
#include "app/roles.h"
#include "config/settings.h"
#include "platform/process.h"
#include "platform/resources.h"

int main(int argc, char** argv) {
  // The raw command line is taken before anything can touch argv.
  const std::string command_line = qiv::JoinCommandLine(argc, argv);

  g_set_prgname("qiv_jorv");
  // Embedding and global hotkeys need X11; on Wayland this runs on XWayland.
  gdk_set_allowed_backends("x11");
  // GTK never sees our arguments: they belong to the role dispatch alone.
  const bool has_display = gtk_init_check(nullptr, nullptr);
  Gtk::Main::init_gtkmm_internals();
  qiv::RegisterResources();

  // Filled here, on the only thread, before any worker thread can exist.
  qiv::GetDataFolder();

  qiv::ProcessRoles roles(has_display);
  return qiv::DispatchRole(command_line, roles);
}
