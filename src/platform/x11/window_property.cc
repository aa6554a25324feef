/*
 * Writes a UTF-8 text property on one of our own windows, and reads an 8-bit property back from
 * any client's window, with X errors trapped because that window may have disappeared.
 */
#include "platform/x11/window_property.h"

#include <gdk/gdkx.h>

#include <climits>

namespace qiv {

void SetWindowTextProperty(GdkWindow* window, const char* name, const std::string& value) {
  if (!window) return;
  // Replaces the whole property; an empty value stores a property of length zero.
  gdk_property_change(window, gdk_atom_intern(name, FALSE), gdk_atom_intern_static_string("UTF8_STRING"), 8,
                      GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(value.data()),
                      static_cast<gint>(value.size()));
}

std::optional<std::string> ReadWindowTextProperty(GdkDisplay* display, WindowId window, const char* name) {
  if (!display || !GDK_IS_X11_DISPLAY(display) || window == 0) return std::nullopt;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  // The window is another process's and may be gone already.
  gdk_x11_display_error_trap_push(display);
  // The length is counted in 32-bit units, so INT_MAX / 4 asks for the whole property in one call.
  const int status =
      XGetWindowProperty(GDK_DISPLAY_XDISPLAY(display), window, gdk_x11_get_xatom_by_name_for_display(display, name), 0,
                         INT_MAX / 4, False, AnyPropertyType, &type, &format, &items, &left, &data);
  gdk_x11_display_error_trap_pop_ignored(display);
  std::optional<std::string> text;
  // Only 8-bit data with at least one item counts, so an empty property reads as nothing and so
  // does a failed read.
  if (status == Success && data && format == 8 && items > 0) text.emplace(reinterpret_cast<char*>(data), items);
  if (data) XFree(data);
  return text;
}

}  // namespace qiv
