// A window whose whole appearance is one image with per-pixel alpha.
#pragma once

#include <gtkmm/window.h>

#include "skin/image.h"

namespace qiv {

// Shows the image, scaled to width x height, as the window's whole look: the
// window takes that size, loses its decorations, and its fully transparent
// pixels stop being part of it (an X shape for input and, without a
// compositor, for drawing; with one the window gets an RGBA visual and the
// partly transparent pixels blend with the desktop). Children of the window
// are drawn above the image. Calling it again replaces image and shape.
void PaintLayeredWindow(Gtk::Window& window, const SkinImage& image, int width, int height);

// Whether the window draws through an RGBA visual, that is with real translucency.
bool IsTranslucent(const Gtk::Window& window);

}  // namespace qiv
