#pragma once

#include <gdk/gdk.h>

#include <cstdint>
#include <optional>

#include "platform/rect.h"

namespace qiv {

// The desktop's work area the window manager publishes for the current
// desktop (_NET_WORKAREA), or nothing without a window manager that does.
std::optional<Rect> DesktopWorkArea(GdkDisplay* display);

// True when the window manager says it maximises windows itself
// (_NET_WM_STATE_MAXIMIZED_VERT and _HORZ in _NET_SUPPORTED).
bool WindowManagerMaximises(GdkDisplay* display);

// The decorations the window manager puts around a toplevel
// (_NET_FRAME_EXTENTS). Zero when none are known.
FrameExtents FrameExtentsOf(GdkWindow* toplevel);

// True when toplevel is the window the keyboard works in: the window
// manager's active window is toplevel or a dialog transient for it; without
// a window manager, the input focus lies in toplevel.
bool IsActiveTopLevel(GdkWindow* toplevel);

// The X server's current time, for activating window: a request stamped with
// it counts as the player's latest action, which window managers honour.
std::uint32_t ServerTimestamp(GdkWindow* window);

}  // namespace qiv
