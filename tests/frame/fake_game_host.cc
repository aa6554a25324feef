// Stands in for the game host in the frame's tests: embeds a plug into the
// frame's socket, announces itself, and writes every message it receives to
// a log file, one "number wparam lparam" line each. Ends on WM_CLOSE.
#include <gtkmm.h>
#include <gtkmm/plug.h>

// After gtkmm, which refuses to follow the X11 headers.
#include <gdk/gdkx.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "host/host_messages.h"
#include "platform/x11/window_messages.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  Gtk::Main::init_gtkmm_internals();
  const qiv::WindowId frame = std::strtoul(argv[1], nullptr, 10);
  std::ofstream log(argv[2], std::ios::app);

  Gtk::Plug plug(static_cast<::Window>(frame));
  Gtk::DrawingArea area;
  area.signal_draw().connect([](const Cairo::RefPtr<Cairo::Context>& cr) {
    cr->set_source_rgb(0.1, 0.35, 0.2);
    cr->paint();
    return true;
  });
  plug.add(area);
  plug.show_all();

  const auto loop = Glib::MainLoop::create();
  qiv::WindowMessageReceiver receiver(plug.get_window()->gobj(), [&](long message, long wparam, long lparam) {
    log << message << ' ' << wparam << ' ' << lparam << std::endl;
    if (message == qiv::kWmClose) loop->quit();
  });
  gdk_display_sync(gdk_display_get_default());
  const qiv::WindowId self = gdk_x11_window_get_xid(plug.get_window()->gobj());
  log << "attached " << self << ' ' << qiv::SendWindowMessage(frame, qiv::kWmHostAttached, static_cast<long>(self), 0)
      << std::endl;
  // Never outlive a test that forgot us.
  Glib::signal_timeout().connect_seconds_once([&] { loop->quit(); }, 60);
  loop->run();
  return 0;
}
