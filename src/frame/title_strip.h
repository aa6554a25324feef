#pragma once

#include <cairomm/context.h>

#include <string>

#include "skin/image.h"

namespace qiv {

// The three pieces of the frame's title strip: the left piece with the
// game's lettering, the middle tile, and the backdrop of the window buttons.
struct TitleStripImages {
  SkinImage left;
  SkinImage middle;
  SkinImage right;
  bool complete() const { return !left.empty() && !middle.empty() && !right.empty(); }
};

TitleStripImages LoadTitleStripImages();

// Room between the left piece and the server's name.
inline constexpr int kServerNameGap = 5;

// Draws the strip across width pixels with "[ name ]" after the left piece
// when there is a server name. Draws nothing unless all three pieces loaded.
void DrawTitleStrip(const Cairo::RefPtr<Cairo::Context>& cr, const TitleStripImages& images, int width,
                    const std::string& server_name);

}  // namespace qiv
