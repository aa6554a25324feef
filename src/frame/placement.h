#pragma once

#include <optional>

#include "platform/rect.h"

namespace qiv {

// Size of the frame in its restored state.
inline constexpr int kRestoredWidth = 1000;
inline constexpr int kRestoredHeight = 700;
inline constexpr int kMinimumFrameSize = 400;

// A placement says where a window goes: x and y are its outer top-left
// corner, width and height its client size.

// The window system counts device pixels, the toolkit logical ones (scale
// device pixels each): a rectangle in device pixels as the largest logical
// rectangle inside it, and frame extents rounded up, so that what is placed
// with them stays inside what the window system reserved.
Rect ToLogical(const Rect& device, int scale);
FrameExtents ToLogical(const FrameExtents& device, int scale);

// The work area of one monitor: the desktop's work area cut to the monitor,
// or the whole monitor when there is no work area or it misses the monitor.
Rect MonitorWorkArea(const Rect& monitor, const std::optional<Rect>& desktop_work_area);

// Maximised: the outer rectangle covers the work area exactly, wherever the
// panels sit.
Rect FitToWorkArea(const Rect& work_area, const FrameExtents& extents);

// Restored: 1000x700 centred in the work area, kept inside it at the top-left
// when the area is smaller.
Rect CentredPlacement(const Rect& work_area, const FrameExtents& extents);

// Fullscreen: the whole monitor.
Rect ScreenPlacement(const Rect& monitor);

}  // namespace qiv
