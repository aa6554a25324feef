// Plain geometry shared by every layer; GTK types appear only at GTK calls.
#pragma once

namespace qiv {

// A rectangle in pixels: top-left corner and size.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool IsEmpty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The decorations a window manager draws around a window's client area.
struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

}  // namespace qiv
