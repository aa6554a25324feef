/*
 * Reads EWMH properties that the window manager publishes on the root window and on our toplevels,
 * trapping X errors because the windows involved may belong to other clients. The work area, the
 * frame extents and the active window are all read through one helper that fetches 32-bit CARDINAL
 * or WINDOW lists. When no _NET_ACTIVE_WINDOW is published, keyboard activity is instead judged by
 * walking up the window tree from the input focus.
 */
#include "platform/x11/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#include <vector>

namespace qiv {
namespace {

// Reads up to count CARDINAL or WINDOW values of a property; empty on failure.
std::vector<long> ReadLongs(GdkDisplay* display, Window window, const char* name, Atom type, long count) {
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  Atom actual_type = None;
  int actual_format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  gdk_x11_display_error_trap_push(display);
  const int status = XGetWindowProperty(x, window, gdk_x11_get_xatom_by_name_for_display(display, name), 0, count,
                                        False, type, &actual_type, &actual_format, &items, &after, &data);
  gdk_x11_display_error_trap_pop_ignored(display);
  // Xlib hands back format-32 data as an array of C long, even where long is 64 bits, so reading
  // it as long is correct. A type other than the one asked for gives an empty result.
  if (status == Success && data && actual_type == type && actual_format == 32) {
    const long* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + items);
  }
  if (data) XFree(data);
  return values;
}

}  // namespace

std::optional<Rect> DesktopWorkArea(GdkDisplay* display) {
  const Window root = GDK_ROOT_WINDOW();
  const auto current = ReadLongs(display, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL, 1);
  // With no current desktop published, desktop 0 is assumed.
  const long desktop = current.empty() ? 0 : current[0];
  if (desktop < 0 || desktop > 64) return std::nullopt;
  // _NET_WORKAREA holds four values per desktop. For desktop 2 this asks for 12 values and uses
  // those at indices 8 to 11 (x, y, width, height).
  const auto area = ReadLongs(display, root, "_NET_WORKAREA", XA_CARDINAL, 4 * (desktop + 1));
  if (area.size() < static_cast<std::size_t>(4 * (desktop + 1))) return std::nullopt;
  const long* a = &area[4 * desktop];
  // A work area with zero or negative size is treated as unknown.
  if (a[2] <= 0 || a[3] <= 0) return std::nullopt;
  return Rect{static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]), static_cast<int>(a[3])};
}

bool WindowManagerMaximises(GdkDisplay* display) {
  GdkScreen* screen = gdk_display_get_default_screen(display);
  return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_VERT")) &&
         gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

FrameExtents FrameExtentsOf(GdkWindow* toplevel) {
  const auto e = ReadLongs(gdk_window_get_display(toplevel), gdk_x11_window_get_xid(toplevel), "_NET_FRAME_EXTENTS",
                           XA_CARDINAL, 4);
  if (e.size() != 4) return {};
  // The published order is left, right, top, bottom. Any other count leaves all four at zero.
  return {static_cast<int>(e[0]), static_cast<int>(e[1]), static_cast<int>(e[2]), static_cast<int>(e[3])};
}

bool IsActiveTopLevel(GdkWindow* toplevel) {
  GdkDisplay* display = gdk_window_get_display(toplevel);
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const Window ours = gdk_x11_window_get_xid(toplevel);
  const auto active = ReadLongs(display, GDK_ROOT_WINDOW(), "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
  if (!active.empty()) {
    const Window window = static_cast<Window>(active[0]);
    if (window == ours) return true;
    Window owner = None;
    gdk_x11_display_error_trap_push(display);
    // The active window may be another client's and may vanish at any moment, so the transient
    // lookup is trapped; if the lookup fails, the result is false.
    const bool transient = window != None && XGetTransientForHint(x, window, &owner);
    gdk_x11_display_error_trap_pop_ignored(display);
    return transient && owner == ours;
  }
  // No window manager: follow the input focus up to its toplevel.
  Window focus = None;
  int revert = 0;
  XGetInputFocus(x, &focus, &revert);
  gdk_x11_display_error_trap_push(display);
  // Values up to PointerRoot are None or PointerRoot, not windows, so the walk stops there. The
  // depth limit bounds the walk on a tree it cannot finish.
  for (int depth = 0; focus > PointerRoot && depth < 64; ++depth) {
    if (focus == ours) break;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, focus, &root, &parent, &children, &count)) {
      focus = None;
      break;
    }
    if (children) XFree(children);
    // When the parent is the root, focus was a toplevel other than ours, so the walk ends with
    // None and the result is false.
    focus = parent == root ? None : parent;
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  return focus == ours;
}

std::uint32_t ServerTimestamp(GdkWindow* window) { return gdk_x11_get_server_time(window); }

}  // namespace qiv
