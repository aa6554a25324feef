// Colours of the skin that windows share outside its images.
#pragma once

#include <cairomm/context.h>

namespace qiv {

// The dark ground of the game area and of web views before their page has
// drawn, as 0xRRGGBB.
inline constexpr unsigned kSkinDarkRgb = 0x121212;

// The pale gold of the skin's texts, which also marks the keyboard focus.
inline constexpr unsigned kSkinGoldRgb = 0xDAC29D;

// Makes an opaque 0xRRGGBB colour cr's source.
inline void SetSourceRgb(const Cairo::RefPtr<Cairo::Context>& cr, unsigned rgb) {
  cr->set_source_rgb(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

}  // namespace qiv
