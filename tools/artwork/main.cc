// Draws every image of the launcher's skin with cairo and Pango. The output is
// committed under res/, so the build needs no fonts; run this program again
// (the `artwork` build target) after changing a picture.
//   qiv_artwork RES_DIR    writes RES_DIR/skin/<id>.png, the same pictures at
//                          twice the pixels as RES_DIR/skin/<id>@2x.png, and
//                          RES_DIR/icons/*
#include <cstdio>
#include <filesystem>
#include <string>

#include "images.h"
#include "paint.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s RES_DIR\n", argv[0]);
    return 2;
  }
  const std::string res = argv[1];
  std::filesystem::create_directories(res + "/skin");
  std::filesystem::create_directories(res + "/icons");
  for (const int scale : {1, 2}) {
    art::SetPixelScale(scale);
    art::DrawTitleBar(res + "/skin");
    art::DrawMessageBox(res + "/skin");
    art::DrawLogin(res + "/skin");
    art::DrawOverlay(res + "/skin");
  }
  // Icons come in sizes of their own.
  art::SetPixelScale(1);
  art::DrawIcons(res + "/icons");
  return 0;
}
