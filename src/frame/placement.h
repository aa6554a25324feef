#pragma once

#include <optional>

#include "frame/title_buttons.h"

namespace qiv {

// Size of the frame in its restored state.
inline constexpr int kRestoredWidth = 1000;
inline constexpr int kRestoredHeight = 700;
inline constexpr int kMinimumFrameSize = 400;

// Decorations a window manager may draw around the client area.
struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// Where a window goes: the outer top-left corner and the client size.
struct Placement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Placement&, const Placement&) = default;
};

// The work area of one monitor: the desktop's work area cut to the monitor,
// or the whole monitor when there is no work area or it misses the monitor.
Rect MonitorWorkArea(const Rect& monitor, const std::optional<Rect>& desktop_work_area);

// Maximised: the outer rectangle covers the work area exactly, wherever the
// panels sit.
Placement FitToWorkArea(const Rect& work_area, const FrameExtents& extents);

// Restored: 1000x700 centred in the work area, kept inside it at the top-left
// when the area is smaller.
Placement CentredPlacement(const Rect& work_area, const FrameExtents& extents);

// Fullscreen: the whole monitor.
Placement ScreenPlacement(const Rect& monitor);

}  // namespace qiv
