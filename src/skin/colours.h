// Colours of the skin that windows share outside its images.
#pragma once

namespace qiv {

// The dark ground of the game area and of web views before their page has
// drawn, as 0xRRGGBB.
inline constexpr unsigned kSkinDarkRgb = 0x121212;

// The pale gold of the skin's texts, which also marks the keyboard focus.
inline constexpr unsigned kSkinGoldRgb = 0xDAC29D;

}  // namespace qiv
