#pragma once

#include <gdk/gdk.h>

#include <optional>

namespace qiv {

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The desktop's work area the window manager publishes for the current
// desktop (_NET_WORKAREA), or nothing without a window manager that does.
std::optional<ScreenRect> DesktopWorkArea(GdkDisplay* display);

// The decorations the window manager puts around a toplevel
// (_NET_FRAME_EXTENTS): left, right, top, bottom. Zero when none are known.
struct WindowFrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};
WindowFrameExtents FrameExtentsOf(GdkWindow* toplevel);

// True when toplevel is the window the keyboard works in: the window
// manager's active window is toplevel or a dialog transient for it; without
// a window manager, the input focus lies in toplevel.
bool IsActiveTopLevel(GdkWindow* toplevel);

}  // namespace qiv
