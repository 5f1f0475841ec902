// A decoded image: a cairo image surface made once from PNG bytes and shared
// by every control that shows it. UI thread.
#pragma once

#include <memory>
#include <string_view>

#include "kit/ui/geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace kit::ui {

class Image {
 public:
  // Null when `png` is not a readable PNG.
  [[nodiscard]] static std::shared_ptr<Image> DecodePng(std::string_view png);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  cairo_surface_t* surface() const { return surface_; }
  Size size() const { return size_; }

 private:
  explicit Image(cairo_surface_t* surface);
  cairo_surface_t* surface_;
  Size size_;
};

}  // namespace kit::ui
