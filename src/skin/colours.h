// Colours of the skin that windows share outside its images.
#pragma once

namespace qiv {

// The dark ground of the game area and of web views before their page has
// drawn, as 0xRRGGBB.
inline constexpr unsigned kSkinDarkRgb = 0x121212;

}  // namespace qiv
