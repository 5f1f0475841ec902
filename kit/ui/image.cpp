/*
 * Decodes PNG bytes held in memory through cairo's stream reader, which pulls data in chunks from
 * a cursor over the bytes. The Image owns the resulting surface and destroys it with itself.
 */
#include "kit/ui/image.h"

#include <cairo.h>

#include <cstring>

namespace kit::ui {
namespace {

struct PngSource {
  std::string_view bytes;
  size_t offset = 0;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* source = static_cast<PngSource*>(closure);
  // The offset never passes the size, so the difference is the number of bytes left. A request for
  // more than remain, as with a truncated file, fails the whole decode.
  if (source->bytes.size() - source->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, source->bytes.data() + source->offset, length);
  source->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::shared_ptr<Image> Image::DecodePng(std::string_view png) {
  PngSource source{png};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPng, &source);
  // Cairo returns an error surface rather than null on failure, and that surface must still be
  // destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // Plain new is used because the constructor is private, which make_shared cannot reach.
  return std::shared_ptr<Image>(new Image(surface));
}

Image::Image(cairo_surface_t* surface)
    : surface_(surface), size_{cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)} {}

Image::~Image() { cairo_surface_destroy(surface_); }

}  // namespace kit::ui
