/*
 * Converts window-system rectangles to toolkit pixels. It then computes the frame's rectangle for
 * the maximised, restored and fullscreen states from a monitor, its work area and the frame
 * extents.
 */
#include "frame/placement.h"

#include <algorithm>

namespace qiv {

namespace {

// Both round toward minus and plus infinity for a positive divisor, where plain division
// truncates. FloorDiv(-3, 2) is -2 and CeilDiv(-3, 2) is -1.
int FloorDiv(int value, int divisor) { return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor); }
int CeilDiv(int value, int divisor) { return -FloorDiv(-value, divisor); }

}  // namespace

Rect ToLogical(const Rect& device, int scale) {
  if (scale <= 1) return device;
  // Edges round inward. Device {1, 1, 5, 5} at scale 2 gives left CeilDiv(1, 2) = 1 and right
  // FloorDiv(6, 2) = 3, so the result is {1, 1, 2, 2}. A rectangle holding no whole logical pixel
  // gets size 0.
  const int left = CeilDiv(device.x, scale), top = CeilDiv(device.y, scale);
  const int right = FloorDiv(device.x + device.width, scale), bottom = FloorDiv(device.y + device.height, scale);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

FrameExtents ToLogical(const FrameExtents& device, int scale) {
  if (scale <= 1) return device;
  return {CeilDiv(device.left, scale), CeilDiv(device.right, scale), CeilDiv(device.top, scale),
          CeilDiv(device.bottom, scale)};
}

Rect MonitorWorkArea(const Rect& monitor, const std::optional<Rect>& desktop_work_area) {
  if (!desktop_work_area) return monitor;
  const Rect& w = *desktop_work_area;
  const int left = std::max(monitor.x, w.x);
  const int top = std::max(monitor.y, w.y);
  const int right = std::min(monitor.x + monitor.width, w.x + w.width);
  const int bottom = std::min(monitor.y + monitor.height, w.y + w.height);
  // Disjoint rectangles, or ones that touch only at an edge, fall back to the whole monitor.
  if (right <= left || bottom <= top) return monitor;
  return {left, top, right - left, bottom - top};
}

Rect FitToWorkArea(const Rect& work_area, const FrameExtents& extents) {
  return {work_area.x, work_area.y, std::max(1, work_area.width - extents.left - extents.right),
          std::max(1, work_area.height - extents.top - extents.bottom)};
}

Rect CentredPlacement(const Rect& work_area, const FrameExtents& extents) {
  const int outer_width = kRestoredWidth + extents.left + extents.right;
  const int outer_height = kRestoredHeight + extents.top + extents.bottom;
  // A 1920x1040 area with no extents gives x 460 and y 170. When the outer size exceeds the area,
  // the offset clamps to 0.
  const int x = work_area.x + std::max(0, (work_area.width - outer_width) / 2);
  const int y = work_area.y + std::max(0, (work_area.height - outer_height) / 2);
  return {x, y, kRestoredWidth, kRestoredHeight};
}

Rect ScreenPlacement(const Rect& monitor) {
  return {monitor.x, monitor.y, std::max(1, monitor.width), std::max(1, monitor.height)};
}

}  // namespace qiv
