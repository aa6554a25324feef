// Skin images: PNG resources decoded once into cairo image surfaces.
//
// One image type serves both loaders of the original design (LoadPngImage and
// CGdiPlusBitmapResource::Load): the decoded pixels own their memory, so no
// buffer of PNG bytes has to outlive the decoding.
#pragma once

#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <functional>
#include <string>

namespace qiv {

// A decoded image in premultiplied ARGB32, or an empty one. Copies share pixels.
// Sizes are logical pixels. An image may also carry a second set of pixels at
// twice the resolution (a surface with a device scale of 2), which screens at
// scale 2 show instead, so the skin is as sharp as the text there.
class SkinImage {
 public:
  SkinImage() = default;
  explicit SkinImage(Cairo::RefPtr<Cairo::ImageSurface> surface, Cairo::RefPtr<Cairo::ImageSurface> surface_2x = {});

  bool empty() const { return !surface_; }
  int width() const;
  int height() const;
  const Cairo::RefPtr<Cairo::ImageSurface>& surface() const { return surface_; }
  // The pixels for a target of scale: the 2x set where there is one and the
  // scale asks for it, else the 1x set.
  const Cairo::RefPtr<Cairo::ImageSurface>& surface(int scale) const;
  bool has_2x() const { return static_cast<bool>(surface_2x_); }

  // Draws the image at its natural size with its top-left corner at (x, y),
  // blended over what is there, from the pixels that suit cr's target; an
  // empty image draws nothing.
  void Draw(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y) const;

 private:
  Cairo::RefPtr<Cairo::ImageSurface> surface_;
  Cairo::RefPtr<Cairo::ImageSurface> surface_2x_;
};

// The integer scale of a cairo target (its device scale), at least 1.
int TargetScale(const Cairo::RefPtr<Cairo::Context>& cr);

// The highest scale among the display's monitors, at most 2; 1 without a
// display. Images carry their 2x pixels only when some screen needs them.
int SkinScale();

// A surface of width x height logical pixels at scale (device scale set).
Cairo::RefPtr<Cairo::ImageSurface> CreateScaledSurface(int width, int height, int scale);

// An image painted by paint onto a width x height canvas, at 1x and, where
// SkinScale asks for it, at 2x.
SkinImage PaintSkinImage(int width, int height, const std::function<void(const Cairo::RefPtr<Cairo::Context>&)>& paint);

// The PNG resource of an id, with its 2x set where the screen needs it and
// the resources carry one; empty for an id that names no image or whose
// bytes do not decode.
SkinImage LoadPngImage(int id);

// Decodes PNG bytes; empty when they are not a PNG.
SkinImage DecodePng(const std::string& bytes);

}  // namespace qiv
