/*
 * Sets a named X property on a window to a string's bytes, typed UTF8_STRING in 8-bit units,
 * replacing any earlier value.
 */
#include "platform/window_property.h"

namespace qiv {

void SetWindowTextProperty(GdkWindow* window, const char* name, const std::string& value) {
  if (!window) return;
  gdk_property_change(window, gdk_atom_intern(name, FALSE), gdk_atom_intern_static_string("UTF8_STRING"), 8,
                      GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(value.data()),
                      static_cast<gint>(value.size()));
}

}  // namespace qiv
