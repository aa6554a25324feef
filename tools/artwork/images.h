// The groups of images the artwork program draws; each writes its PNG files
// (named after their resource ids) into the given folder.
#pragma once

#include <cairo.h>

#include <string>

namespace art {

void DrawTitleBar(const std::string& dir);    // 172, 203, 206 and the title-bar buttons
void DrawMessageBox(const std::string& dir);  // 304, 311-316
void DrawLogin(const std::string& dir);       // 319, 320-325
void DrawOverlay(const std::string& dir);     // 275-279
// Icons 180 and 273 in several sizes, and the 16 x 16 uninstall icon file.
void DrawIcons(const std::string& icon_dir);

// The game's gilded shield, centred at (cx, cy), `size` pixels high.
void DrawCrest(cairo_t* cr, double cx, double cy, double size);

}  // namespace art
