#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <string>

#include "platform/x11/window_messages.h"

namespace qiv {

// Publishes a UTF-8 text on a toplevel's X window under a property name, so
// that desktop tools can read what the window shows (xprop -id <window> name).
void SetWindowTextProperty(GdkWindow* window, const char* name, const std::string& value);

// The bytes of a text property (8-bit items of any type) on another client's
// window; nothing when the window or the property is not there.
std::optional<std::string> ReadWindowTextProperty(GdkDisplay* display, WindowId window, const char* name);

}  // namespace qiv
