#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <cstdio>

#include "app/command_line_help.h"
#include "app/dispatch.h"
#include "app/roles.h"
#include "app/version_block.h"
#include "config/install_run.h"
#include "config/places.h"
#include "config/product_strings.h"
#include "platform/desktop/resources.h"
#include "platform/files/file_version.h"
#include "platform/processes/process.h"

int main(int argc, char** argv) {
  // The raw command line is taken before anything can touch argv.
  const std::string command_line = qiv::JoinCommandLine(argc, argv);
  // Where everything of the installation lives, worked out once: only named,
  // nothing is created, so the answers below still write nothing.
  const qiv::Places places = qiv::MakePlaces(qiv::CurrentPlaceRoots());

  // Questions about the program are answered before anything else happens:
  // no display, no installation, no file.
  const std::string version = qiv::QueryVersionValue(qiv::VersionBlockText(), "FileVersion").value_or("");
  if (const auto answer = qiv::CommandLineAnswer(argc, argv, version, places)) {
    std::fputs(answer->c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  // Every window of every role carries this class (WM_CLASS name and class
  // alike), which the menu entries name as StartupWMClass.
  g_set_prgname(qiv::kProgramClass);
  // Embedding and global hotkeys need X11; on Wayland this runs on XWayland.
  gdk_set_allowed_backends("x11");
  // GTK never sees our arguments: they belong to the role dispatch alone.
  const bool has_display = gtk_init_check(nullptr, nullptr);
  // Set after GTK's start, which would make the class from the name with a
  // capital first letter.
  gdk_set_program_class(qiv::kProgramClass);
  Gtk::Main::init_gtkmm_internals();
  qiv::RegisterResources();

  qiv::ProcessRoles roles(has_display, places);
  const int code = qiv::DispatchRole(command_line, roles);
  // The installation that ran beside the sign-in ends before the launcher.
  qiv::AwaitInstallWorker(qiv::kInstallWaitLimit);
  return code;
}
