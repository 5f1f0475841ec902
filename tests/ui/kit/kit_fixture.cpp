/*
 * Test helpers and the KitTest setup. SolidPng encodes a one-colour cairo image as PNG bytes in
 * memory. PixelAt and CloseColor read and compare rendered pixels. The fixture writes its skin
 * files before starting the GlobalManager on them.
 */
#include "tests/ui/kit/kit_fixture.h"

#include <cairo.h>

#include <cstring>

#include "kit/ui/cairo_handles.h"

namespace kit::ui::test {
namespace {

// cairo's PNG stream callback: closure is the std::string given to
// cairo_surface_write_to_png_stream, and each chunk is appended to it.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string SolidPng(int width, int height, uint32_t argb) {
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  CairoContextPtr cr(cairo_create(surface.get()));
  // Channels are split from 0xAARRGGBB into 0..1; for 0xFF0000FF red and green are 0, and blue and
  // alpha are 1.0.
  cairo_set_source_rgba(cr.get(), ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
  cairo_paint(cr.get());
  cr.reset();
  std::string png;
  cairo_surface_write_to_png_stream(surface.get(), AppendBytes, &png);
  return png;
}

uint32_t PixelAt(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  uint32_t pixel;
  // Reads the 4 bytes at row y (stride bytes per row) and column x of the 32-bit surface.
  std::memcpy(&pixel, data + y * stride + x * 4, 4);
  return pixel;
}

bool CloseColor(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    int ca = static_cast<int>((a >> shift) & 0xFF);
    int cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

KitTest::KitTest() {
  WriteTheme("global.xml", kGlobalXml);
  WriteResource("lang/en.ini", kEnglish);
  WriteResource("lang/fr.ini", kFrench);
  // The files are written first so they exist under the paths Startup is given.
  global_ = std::make_unique<GlobalManager>(host_, folder_.path());
  EXPECT_TRUE(global_->Startup("resources/", "themes/default", "en"));
}

KitTest::~KitTest() {
  global_.reset();
}

void KitTest::WriteTheme(const std::string& relative, const std::string& bytes) {
  folder_.WriteFile("resources/themes/default/" + relative, bytes);
}

void KitTest::WriteResource(const std::string& relative, const std::string& bytes) {
  folder_.WriteFile("resources/" + relative, bytes);
}



}  // namespace kit::ui::test
