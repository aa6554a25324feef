#pragma once

#include <gtkmm.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "support/run_loop.h"

namespace qiv {
class CMenbanDlg;
}

namespace qiv::test {

using XWindow = unsigned long;

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
  bool operator==(const Geometry&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Geometry& g);

// Where the X server has a window: root position and size of its client area.
Geometry ServerGeometry(XWindow window);
// Same, of the outer frame a window manager puts around it.
Geometry OuterGeometry(XWindow window);

// The _NET_WORKAREA of desktop 0, or all zero.
Geometry WorkArea();

// A panel: a dock window of another client reserving thickness pixels at the
// top or left edge of the screen.
class Dock {
 public:
  enum class Edge { kTop, kLeft };
  Dock(Edge edge, int thickness);
  ~Dock();
  void MoveTo(Edge edge, int thickness);

 private:
  void SetStrut(Edge edge, int thickness);
  void* display_;
  XWindow window_;
};

// What a message box asked.
struct AskedBox {
  std::string title, text;
  bool answered = false;
};

// Answers the next skinned message box with answer once it is on screen.
std::shared_ptr<AskedBox> AnswerNextBox(int answer);

// Asks the window manager to close window, as a pager or taskbar does; the
// window manager then asks the window itself. Unlike Alt+F4 this does not
// depend on which window has the keyboard focus at that moment.
void RequestWindowManagerClose(XWindow window);

// The stand-in desktop portal with global shortcuts on the session bus, for
// as long as it lives; it writes each request it answers into its log.
class ShortcutsPortal {
 public:
  ShortcutsPortal();
  ~ShortcutsPortal();
  // Whether the portal has written line into its log.
  bool Logged(const std::string& line) const;
  std::string Log() const;
  // Presses the shortcut id as the desktop would; true when the call went.
  static bool Press(const std::string& id);
  // False when it did not come up.
  bool ready() const { return ready_; }

 private:
  std::string log_;
  int pid_ = 0;
  bool ready_ = false;
};

// Runs a shell command; true when it exits with 0.
bool Shell(const std::string& command);

// The X window id of a GTK window.
XWindow XidOf(Gtk::Widget& widget);

// The state of the frame's action name (frame/frame_actions.h), or an empty
// value when it has none.
Glib::VariantBase FrameActionState(Gtk::Widget& frame, const char* name);
template <class T>
T ActionState(Gtk::Widget& frame, const char* name) {
  const Glib::VariantBase state = FrameActionState(frame, name);
  if (!state.gobj() || !state.is_of_type(Glib::Variant<T>::variant_type())) return T{};
  return Glib::VariantBase::cast_dynamic<Glib::Variant<T>>(state).get();
}

// The game host's window in the frame, 0 while there is none.
XWindow FrameHostWindow(Gtk::Widget& frame);

// The frame's tray icon as its "tray" action tells it.
struct TrayState {
  std::string kind;  // "status-notifier", "status-icon" or "none"
  bool added = false;
  bool in_notification_area = false;
  std::string bus_name;
  XWindow icon_window = 0;  // the status icon's, once a tray has taken it in
  std::string tooltip;
};
TrayState FrameTray(Gtk::Widget& frame);

// The frame's title-strip button of a control id, or nullptr.
Gtk::Widget* TitleButtonWidget(Gtk::Widget& frame, int control);

// The busy overlay that belongs to the frame, or nullptr.
CMenbanDlg* FrameOverlay(Gtk::Window& frame);

}  // namespace qiv::test
