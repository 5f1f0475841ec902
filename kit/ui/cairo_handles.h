// Owning handles for cairo objects.
#pragma once

#include <cairo.h>

#include <memory>

namespace kit::ui {

// Lets CairoSurfacePtr release its surface with cairo_surface_destroy.
struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
// Lets CairoContextPtr release its context with cairo_destroy.
struct CairoContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoContextPtr = std::unique_ptr<cairo_t, CairoContextDeleter>;

}  // namespace kit::ui
