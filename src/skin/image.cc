#include "skin/image.h"

#include <cstring>

#include "platform/resources.h"
#include "skin/resource_ids.h"

namespace qiv {
namespace {

struct ByteReader {
  const std::string* bytes;
  size_t offset = 0;
};

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<ByteReader*>(closure);
  if (reader->bytes->size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes->data() + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

SkinImage::SkinImage(Cairo::RefPtr<Cairo::ImageSurface> surface) : surface_(std::move(surface)) {}

int SkinImage::width() const { return surface_ ? surface_->get_width() : 0; }
int SkinImage::height() const { return surface_ ? surface_->get_height() : 0; }

void SkinImage::Draw(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y) const {
  if (!surface_) return;
  cr->save();
  cr->set_source(surface_, x, y);
  cr->rectangle(x, y, width(), height());
  cr->fill();
  cr->restore();
}

SkinImage DecodePng(const std::string& bytes) {
  ByteReader reader{&bytes};
  cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(ReadBytes, &reader);
  if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(decoded);
    return {};
  }
  auto surface = Cairo::RefPtr<Cairo::ImageSurface>(new Cairo::ImageSurface(decoded, true));
  if (surface->get_format() == Cairo::FORMAT_ARGB32) return SkinImage(surface);
  // Opaque or grey PNGs decode to other formats; every skin image is ARGB32.
  auto argb = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, surface->get_width(), surface->get_height());
  auto cr = Cairo::Context::create(argb);
  cr->set_source(surface, 0, 0);
  cr->paint();
  argb->flush();
  return SkinImage(argb);
}

SkinImage LoadPngImage(int id) {
  const std::string path = ResourcePathForId(id);
  if (path.empty()) return {};
  const auto bytes = LoadResource(path);
  if (!bytes || bytes->empty()) return {};
  return DecodePng(*bytes);
}

}  // namespace qiv
