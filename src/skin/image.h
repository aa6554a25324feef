// Skin images: PNG resources decoded once into cairo image surfaces.
//
// One image type serves both loaders of the original design (LoadPngImage and
// CGdiPlusBitmapResource::Load): the decoded pixels own their memory, so no
// buffer of PNG bytes has to outlive the decoding.
#pragma once

#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <string>

namespace qiv {

// A decoded image in premultiplied ARGB32, or an empty one. Copies share pixels.
class SkinImage {
 public:
  SkinImage() = default;
  explicit SkinImage(Cairo::RefPtr<Cairo::ImageSurface> surface);

  bool empty() const { return !surface_; }
  int width() const;
  int height() const;
  const Cairo::RefPtr<Cairo::ImageSurface>& surface() const { return surface_; }

  // Draws the image at its natural size with its top-left corner at (x, y),
  // blended over what is there; an empty image draws nothing.
  void Draw(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y) const;

 private:
  Cairo::RefPtr<Cairo::ImageSurface> surface_;
};

// The PNG resource of an id; empty for an id that names no
// image or whose bytes do not decode.
SkinImage LoadPngImage(int id);

// Decodes PNG bytes; empty when they are not a PNG.
SkinImage DecodePng(const std::string& bytes);

}  // namespace qiv
