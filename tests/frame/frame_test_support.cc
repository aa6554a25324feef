/*
 * Helpers that let the frame tests look at a live X desktop and steer it. The geometry and
 * work-area readers query the X server through the GDK display that the frame itself uses. Dock
 * opens its own connection, so the panel belongs to another client. AnswerNextBox polls the
 * toplevels on a timer and answers message boxes through an idle callback. ShortcutsPortal runs a
 * helper process and is checked through its log file, and the frame readers go through the frame's
 * action group and the widget names of its buttons.
 */
#include "frame_test_support.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <ostream>
#include <thread>
#include <tuple>
#include "frame/frame_actions.h"
#include "skin/menban_dlg.h"
#include "skin/message_box.h"

namespace qiv::test {

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.x << "," << g.y << " " << g.width << "x" << g.height << (g.viewable ? " shown" : " hidden");
}

namespace {
Display* Xd() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }
}  // namespace

// XSync first, so that requests still queued on this connection take effect before the read. A
// window the server no longer knows yields an all-zero, hidden geometry. The client area's origin
// (0,0) is translated into root coordinates.
Geometry ServerGeometry(Window window) {
  Display* x = Xd();
  XSync(x, False);
  XWindowAttributes a{};
  if (!XGetWindowAttributes(x, window, &a)) return {};
  int rx = 0, ry = 0;
  Window child;
  XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &rx, &ry, &child);
  return {rx, ry, a.width, a.height, a.map_state == IsViewable};
}

// Climbs parents until the next one is the root, so the window right below the root is measured.
// Under a reparenting window manager that window is its frame; an unmanaged window measures as
// itself. A failed XQueryTree stops the climb at the window reached so far.
Geometry OuterGeometry(Window window) {
  Display* x = Xd();
  Window w = window;
  for (;;) {
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(x, w, &root, &parent, &children, &n)) break;
    if (children) XFree(children);
    if (parent == root) break;
    w = parent;
  }
  return ServerGeometry(w);
}

// Only the first four values, desktop 0's rectangle, are read. Xlib hands 32-bit properties back
// as longs, hence the cast. viewable is set so the result compares equal to a shown window's
// geometry; without the property it stays all zero and hidden.
Geometry WorkArea() {
  Display* x = Xd();
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  Geometry g;
  if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_WORKAREA", False), 0, 4, False, XA_CARDINAL,
                         &type, &format, &items, &after, &data) == Success &&
      data && items >= 4) {
    const long* l = reinterpret_cast<long*>(data);
    g = {static_cast<int>(l[0]), static_cast<int>(l[1]), static_cast<int>(l[2]), static_cast<int>(l[3]), true};
  }
  if (data) XFree(data);
  return g;
}

// A window the full screen width for a top panel or the full height for a left one, typed as a
// dock so the window manager reserves its strut.
Dock::Dock(Edge edge, int thickness) : display_(XOpenDisplay(nullptr)) {
  Display* display = static_cast<Display*>(display_);
  const int screen_w = DisplayWidth(display, DefaultScreen(display));
  const int screen_h = DisplayHeight(display, DefaultScreen(display));
  window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, edge == Edge::kTop ? screen_w : thickness,
                                edge == Edge::kTop ? thickness : screen_h, 0, 0, 0x303040);
  Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&dock), 1);
  // Placed where the program says, as panels are.
  XSizeHints hints{};
  hints.flags = USPosition | PPosition;
  XSetWMNormalHints(display, window_, &hints);
  SetStrut(edge, thickness);
  XMapWindow(display, window_);
  XSync(display, False);
}

Dock::~Dock() {
  Display* display = static_cast<Display*>(display_);
  XDestroyWindow(display, window_);
  XCloseDisplay(display);
}

// Uses the EWMH strut layout: index 0 is left, 2 is top, 4–5 are the left span's y range and 8–9
// the top span's x range. A 56-pixel top panel on a 2732-wide screen gives strut[2]=56,
// strut[8]=0, strut[9]=2731. The whole array is rewritten, so switching edges clears the old one.
// _NET_WM_STRUT takes only the first four values.
void Dock::SetStrut(Edge edge, int thickness) {
  Display* display = static_cast<Display*>(display_);
  const int screen_w = DisplayWidth(display, DefaultScreen(display));
  const int screen_h = DisplayHeight(display, DefaultScreen(display));
  long strut[12] = {};
  if (edge == Edge::kTop) {
    strut[2] = thickness;
    strut[8] = 0;
    strut[9] = screen_w - 1;
  } else {
    strut[0] = thickness;
    strut[4] = 0;
    strut[5] = screen_h - 1;
  }
  XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
  XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(strut), 4);
}

// The strut changes before the window moves, and XSync pushes both to the server before returning.
void Dock::MoveTo(Edge edge, int thickness) {
  Display* display = static_cast<Display*>(display_);
  const int screen_w = DisplayWidth(display, DefaultScreen(display));
  const int screen_h = DisplayHeight(display, DefaultScreen(display));
  SetStrut(edge, thickness);
  XMoveResizeWindow(display, window_, 0, 0, edge == Edge::kTop ? screen_w : thickness,
                    edge == Edge::kTop ? thickness : screen_h);
  XSync(display, False);
}

std::shared_ptr<AskedBox> AnswerNextBox(int answer) {
  // Only one answer waits at a time: an earlier one still armed would take
  // the box meant for this one.
  static sigc::connection waiting;
  // Cancels the poll of any earlier call that has not answered yet.
  waiting.disconnect();
  auto asked = std::make_shared<AskedBox>();
  waiting = Glib::signal_timeout().connect(
      [answer, asked] {
        for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
          auto* box = dynamic_cast<CCustomMessageBox*>(window);
          // Skips boxes that are not mapped or not yet realised; the poll keeps running.
          if (!box || !box->get_mapped() || !box->get_window()) continue;
          // A box already taken by an earlier answer is not this one's.
          if (g_object_get_data(G_OBJECT(box->gobj()), "qiv-test-answered")) continue;
          // Answered only once the window system has shown it, and after
          // what the box itself queues for that moment.
          if (gdk_window_get_state(box->get_window()->gobj()) & GDK_WINDOW_STATE_WITHDRAWN) return true;
          // The mark is what makes a later AnswerNextBox pass over this box.
          g_object_set_data(G_OBJECT(box->gobj()), "qiv-test-answered", GINT_TO_POINTER(1));
          asked->title = box->title_text();
          asked->text = box->message_text();
          // The box may be gone before the idle runs; its object then is too.
          auto* alive = new gpointer(box->gobj());
          // The weak pointer is reset to null if the box's object is finalised before the idle
          // runs, so *alive tells whether box may still be used.
          g_object_add_weak_pointer(G_OBJECT(box->gobj()), alive);
          Glib::signal_idle().connect_once([box, alive, answer, asked] {
            if (*alive) {
              g_object_remove_weak_pointer(G_OBJECT(*alive), alive);
              // EndDialog runs from an idle rather than inside this timeout.
              box->EndDialog(answer);
            }
            delete alive;
            // Set even when the box was gone, so a waiting test stops either way.
            asked->answered = true;
          });
          // false ends the timeout once one box is taken; true below keeps polling every 20 ms.
          return false;
        }
        return true;
      },
      20);
  return asked;
}

void RequestWindowManagerClose(XWindow window) {
  Display* x = Xd();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "_NET_CLOSE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = 2;  // from a pager, as a user's own request
  // EWMH has such requests sent to the root with both substructure masks so the window manager
  // receives them.
  XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(x);
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

XWindow XidOf(Gtk::Widget& widget) {
  auto window = widget.get_window();
  // 0 while the widget has no GDK window, i.e. before it is realised.
  return window ? gdk_x11_window_get_xid(window->gobj()) : 0;
}

ShortcutsPortal::ShortcutsPortal() : log_(std::string(std::getenv("QIV_TEST_ROOT")) + "/portal.log") {
  Glib::Pid pid = 0;
  // DO_NOT_REAP keeps the child's pid valid for the kill and spawn_close_pid in the destructor.
  Glib::spawn_async("", std::vector<std::string>{"/usr/bin/python3", QIV_SHORTCUTS_PORTAL, log_},
                    Glib::SPAWN_DO_NOT_REAP_CHILD, Glib::SlotSpawnChildSetup(), &pid);
  pid_ = pid;
  // ready_ stays false if the portal never logs "ready" within RunUntil's limit of 20000.
  ready_ = RunUntil([&] { return Logged("ready"); }, 20000);
}

ShortcutsPortal::~ShortcutsPortal() {
  kill(pid_, SIGTERM);
  Glib::spawn_close_pid(pid_);
}

// Rereads the log from the start on every call and matches whole lines exactly.
bool ShortcutsPortal::Logged(const std::string& line) const {
  std::ifstream in(log_);
  for (std::string l; std::getline(in, l);) {
    if (l == line) return true;
  }
  return false;
}

std::string ShortcutsPortal::Log() const {
  std::ostringstream out;
  out << std::ifstream(log_).rdbuf();
  return out.str();
}

bool ShortcutsPortal::Press(const std::string& id) {
  return Shell(
      "gdbus call --session --dest org.freedesktop.portal.Desktop --object-path "
      "/org/freedesktop/portal/desktop --method org.freedesktop.StandIn.Press " +
      id);
}

Glib::VariantBase FrameActionState(Gtk::Widget& frame, const char* name) {
  GActionGroup* actions = gtk_widget_get_action_group(frame.gobj(), kFrameActionPrefix);
  // Missing group or action gives an empty value, which ActionState turns into T{}.
  if (!actions || !g_action_group_has_action(actions, name)) return {};
  return Glib::VariantBase(g_action_group_get_action_state(actions, name));
}

XWindow FrameHostWindow(Gtk::Widget& frame) { return ActionState<guint64>(frame, kHostWindowAction); }

TrayState FrameTray(Gtk::Widget& frame) {
  using State = std::tuple<Glib::ustring, bool, bool, Glib::ustring, guint64, Glib::ustring>;
  // The tray action's state is a tuple in this field order; any other type makes ActionState
  // return an all-default TrayState.
  const auto [kind, added, in_area, bus_name, icon_window, tooltip] = ActionState<State>(frame, kTrayAction);
  return {kind, added, in_area, bus_name, icon_window, tooltip};
}

namespace {
// Depth-first, the widget itself before its children, so the first match in that order wins.
Gtk::Widget* FindNamed(Gtk::Widget& widget, const std::string& name) {
  if (widget.get_name() == name) return &widget;
  auto* container = dynamic_cast<Gtk::Container*>(&widget);
  if (!container) return nullptr;
  for (Gtk::Widget* child : container->get_children()) {
    if (Gtk::Widget* found = FindNamed(*child, name)) return found;
  }
  return nullptr;
}
}  // namespace

Gtk::Widget* TitleButtonWidget(Gtk::Widget& frame, int control) {
  const char* action = FrameActionName(control);
  // Title buttons are found by a widget name of the form prefix.action; controls without an action
  // name give nullptr.
  return action ? FindNamed(frame, std::string(kFrameActionPrefix) + "." + action) : nullptr;
}

CMenbanDlg* FrameOverlay(Gtk::Window& frame) {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    auto* overlay = dynamic_cast<CMenbanDlg*>(window);
    // The first toplevel made transient for this frame is taken.
    if (overlay && overlay->get_transient_for() == &frame) return overlay;
  }
  return nullptr;
}

}  // namespace qiv::test
