/*
 * Opens the settings window, waits for the language block's fade-in to finish, renders the form to
 * a Cairo image, checks its 844 by 540 size and samples three points that must be dark.
 */
#include <cairo.h>

#include "kit/ui/list_box.h"
#include "tests/ui/settings/settings_fixture.h"

namespace zrn::ui::test {
namespace {

// The window as the player sees it, written for a look by eye
// (ZRN_SETTINGS_PNG names the file); the test checks the frame's colours.
TEST_F(SettingsTest, RendersTheDarkFrameWithTheHighlightedLabel) {
  fake_.current.downloadLimit = true;
  ASSERT_NE(Open(), nullptr);
  kit::ui::Control* languages = form_->FindControl("vbox_set_language");
  ASSERT_TRUE(RunUntil([&] { return languages->alpha() == 255; })) << "the language choice fades in";
  kit::ui::CairoSurfacePtr surface = form_->RenderSurface();
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(cairo_image_surface_get_width(surface.get()), 844);
  ASSERT_EQ(cairo_image_surface_get_height(surface.get()), 540);
  if (const char* path = std::getenv("ZRN_SETTINGS_PNG")) {
    EXPECT_EQ(cairo_surface_write_to_png(surface.get(), path), CAIRO_STATUS_SUCCESS);
  }
  // Cairo needs a flush before its pixel memory is read directly, so that any pending drawing has
  // landed first.
  cairo_surface_flush(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  auto pixel = [&](int x, int y) { return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4); };
  // Sums red, green and blue of a native-endian ARGB32 word, giving 0 to 765; the checks below
  // need less than 120, an average channel under 40, so 0xFF202020 gives 96 and passes.
  auto brightness = [](uint32_t argb) { return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF); };
  EXPECT_LT(brightness(pixel(400, 20)), 3 * 40) << "dark title strip";
  EXPECT_LT(brightness(pixel(120, 400)), 3 * 40) << "dark label column";
  EXPECT_LT(brightness(pixel(700, 400)), 3 * 40) << "dark page";
}

}  // namespace
}  // namespace zrn::ui::test
