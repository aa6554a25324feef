/*
 * Decodes PNG resources into ARGB32 cairo surfaces, adding a second set of pixels at double
 * resolution when some monitor has a scale of 2. LoadPngImage resolves an id to a path, loads the
 * bytes, decodes them through DecodePng and a stream reader, and attaches a matching 2x decoding.
 * PaintSkinImage builds images from a paint callback instead. Draw uses TargetScale to pick the
 * pixel set for each target.
 */
#include "skin/image.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/desktop/resources.h"
#include "skin/resource_ids.h"

namespace qiv {
namespace {

struct ByteReader {
  const std::string* bytes;
  size_t offset = 0;
};

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<ByteReader*>(closure);
  // Comparing the remaining bytes avoids overflow in offset plus length, and a short read fails
  // instead of returning partial data.
  if (reader->bytes->size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes->data() + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

SkinImage::SkinImage(Cairo::RefPtr<Cairo::ImageSurface> surface, Cairo::RefPtr<Cairo::ImageSurface> surface_2x)
    : surface_(std::move(surface)),
      surface_2x_(surface_ ? std::move(surface_2x) : Cairo::RefPtr<Cairo::ImageSurface>()) {}

int SkinImage::width() const { return surface_ ? surface_->get_width() : 0; }
int SkinImage::height() const { return surface_ ? surface_->get_height() : 0; }

const Cairo::RefPtr<Cairo::ImageSurface>& SkinImage::surface(int scale) const {
  return scale >= 2 && surface_2x_ ? surface_2x_ : surface_;
}

void SkinImage::Draw(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y) const {
  if (!surface_) return;
  cr->save();
  // The source is anchored at (x, y) and the rectangle limits the fill to the image's logical
  // size; save and restore keep cr's source unchanged.
  cr->set_source(surface(TargetScale(cr)), x, y);
  cr->rectangle(x, y, width(), height());
  cr->fill();
  cr->restore();
}

SkinImage DecodePng(const std::string& bytes) {
  ByteReader reader{&bytes};
  // A failed decoding gives a surface too, in an error state, and it is owned.
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> decoded(
      cairo_image_surface_create_from_png_stream(ReadBytes, &reader), cairo_surface_destroy);
  if (cairo_surface_status(decoded.get()) != CAIRO_STATUS_SUCCESS) return {};
  // The true flag makes the C++ wrapper take over the reference released from the unique_ptr.
  auto surface = Cairo::RefPtr<Cairo::ImageSurface>(new Cairo::ImageSurface(decoded.release(), true));
  if (surface->get_format() == Cairo::FORMAT_ARGB32) return SkinImage(surface);
  // Opaque or grey PNGs decode to other formats; every skin image is ARGB32.
  auto argb = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, surface->get_width(), surface->get_height());
  auto cr = Cairo::Context::create(argb);
  cr->set_source(surface, 0, 0);
  cr->paint();
  argb->flush();
  return SkinImage(argb);
}

int TargetScale(const Cairo::RefPtr<Cairo::Context>& cr) {
  double x_scale = 1, y_scale = 1;
  cairo_surface_get_device_scale(cr->get_target()->cobj(), &x_scale, &y_scale);
  // Rounds to the nearest integer with a minimum of 1: a device scale of 1.5 gives 2, and 0.3
  // gives 1.
  return std::max(1, static_cast<int>(x_scale + 0.5));
}

int SkinScale() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return 1;
  int scale = 1;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    scale = std::max(scale, gdk_monitor_get_scale_factor(gdk_display_get_monitor(display, i)));
  }
  // Only 1x and 2x pixel sets exist, so a scale-3 monitor still gets 2.
  return std::min(scale, 2);
}

Cairo::RefPtr<Cairo::ImageSurface> CreateScaledSurface(int width, int height, int scale) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width * scale, height * scale);
  cairo_surface_set_device_scale(surface->cobj(), scale, scale);
  return surface;
}

SkinImage PaintSkinImage(int width, int height,
                         const std::function<void(const Cairo::RefPtr<Cairo::Context>&)>& paint) {
  auto paint_at = [&](int scale) {
    auto surface = CreateScaledSurface(width, height, scale);
    paint(Cairo::Context::create(surface));
    surface->flush();
    return surface;
  };
  // paint runs once, or a second time on a 2x canvas, so it must draw in logical coordinates.
  return SkinImage(paint_at(1), SkinScale() >= 2 ? paint_at(2) : Cairo::RefPtr<Cairo::ImageSurface>());
}

SkinImage LoadPngImage(int id) {
  const std::string path = ResourcePathForId(id);
  if (path.empty()) return {};
  const auto bytes = LoadResource(path);
  if (!bytes || bytes->empty()) return {};
  SkinImage image = DecodePng(*bytes);
  if (image.empty() || SkinScale() < 2) return image;
  // The 2x set counts only when it is exactly twice the 1x picture.
  const auto bytes_2x = LoadResource(ResourcePath2xForId(id));
  const SkinImage decoded_2x = bytes_2x ? DecodePng(*bytes_2x) : SkinImage();
  // For example, a 40 x 30 picture accepts only an 80 x 60 2x set; a missing 2x set or one that
  // fails to decode has width 0 and is ignored.
  if (decoded_2x.width() != 2 * image.width() || decoded_2x.height() != 2 * image.height()) return image;
  // With a device scale of 2, the 2x surface draws at the same logical size as the 1x surface.
  cairo_surface_set_device_scale(decoded_2x.surface()->cobj(), 2, 2);
  return SkinImage(image.surface(), decoded_2x.surface());
}

}  // namespace qiv
