#pragma once

#include <gdk/gdk.h>

#include <string>

namespace qiv {

// Publishes a UTF-8 text on a toplevel's X window under a property name, so
// that desktop tools can read what the window shows (xprop -id <window> name).
void SetWindowTextProperty(GdkWindow* window, const char* name, const std::string& value);

}  // namespace qiv
