// The panel, the confirmation window and the popup as the player sees them,
// written for a look by eye when ZRN_PREDLC_PNG_DIR names a folder; the
// tests check that each is dark with the gold accent where the skin puts it.
#include <cairo.h>

#include <cstdlib>

#include "kit/ui/tab_box.h"
#include "tests/ui/predownload/predownload_fixture.h"
#include "ui/pre_download_names.h"
#include "ui/predlc_form.h"
#include "ui/ui_names.h"

namespace zrn::ui::test {
namespace {

// Renders a window once and reads its pixels as native 32-bit words, with red in bits 16 to 23,
// green in 8 to 15 and blue in 0 to 7.
struct Pixels {
  explicit Pixels(kit::ui::Window& window, const char* name) : surface(window.RenderSurface()) {
    if (const char* folder = std::getenv("ZRN_PREDLC_PNG_DIR")) {
      const std::string path = std::string(folder) + "/" + name + ".png";
      EXPECT_EQ(cairo_surface_write_to_png(surface.get(), path.c_str()), CAIRO_STATUS_SUCCESS);
    }
    // Cairo requires a flush before the raw data is read directly.
    cairo_surface_flush(surface.get());
  }
  uint32_t At(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Rows are found by the surface's stride, which can exceed the width times 4.
    return *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface.get()) + x * 4);
  }
  int Brightness(int x, int y) const {
    const uint32_t argb = At(x, y);
    // The sum of the three channels runs from 0 to 765; a limit of 3 * 60 means the channels
    // average below 60.
    return static_cast<int>(((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF));
  }
  bool Goldish(int x, int y) const {
    const uint32_t argb = At(x, y);
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // Gold here means a strong red that clearly exceeds blue, with green also above blue.
    return r > 120 && r > b + 40 && g > b;
  }
  kit::ui::CairoSurfacePtr surface;
};

class RenderTest : public PreDownloadUiTest {
 protected:
  void SetUp() override { Start(); }
};

TEST_F(RenderTest, DownloadPageAndPopupAreDarkWithAGoldBar) {
  main_->Deliver(kMsgPreDownloadPage, kPreDlcPageDownload, 1);
  // 3 GiB of 4 GiB is 75%, so the bar's left end is filled.
  DownloadPage()->ShowProgress(4LL << 30, 3LL << 30);
  DownloadPage()->ShowSpeed(754, 5 << 20);
  main_->EnsureLayout();
  const kit::ui::Rect panel = main_->FindControl("tab_predlc")->pos();
  const kit::ui::Rect bar = DownloadPage()->FindControl(kCtrlProgress)->pos();
  main_->DispatchMouseMove(DownloadPage()->FindControl(kCtrlHint)->pos().center());
  Pixels shot(*main_, "main_download");
  // Four pixels inside the panel's corner sample the strip's background.
  EXPECT_LT(shot.Brightness(panel.left + 4, panel.top + 4), 3 * 60) << "dark strip";
  EXPECT_TRUE(shot.Goldish(bar.left + 2, bar.center().y)) << "gold progress";
  kit::ui::Window* popup = Top(kPreDlcPopupClass);
  ASSERT_NE(popup, nullptr);
  Pixels tip(*popup, "popup");
  // The popup's bottom centre, 4 px up, is expected dark as well.
  EXPECT_LT(tip.Brightness(popup->size().width / 2, popup->size().height - 4), 3 * 60);
}

TEST_F(RenderTest, OfferAndFinishedPagesAndTheConfirmationWindow) {
  main_->Deliver(kMsgPreDownloadPage, kPreDlcPageBefore, 0);
  (void)Pixels(*main_, "main_offer");
  main_->Deliver(kMsgPreDownloadPage, kPreDlcPageFinish, 0);
  (void)Pixels(*main_, "main_finish");
  PreDlcForm* form = PreDlcForm::Show(*global_, *context_, main_, {});
  ASSERT_NE(form, nullptr);
  Pixels shot(*form, "predlc_form");
  // The form's checks use a stricter limit: the channels must average below 40.
  EXPECT_LT(shot.Brightness(form->size().width / 2, 20), 3 * 40) << "dark title strip";
  EXPECT_LT(shot.Brightness(20, form->size().height / 2), 3 * 40) << "dark body";
  // Sampled right of the caption, which a wider font may stretch.
  EXPECT_TRUE(shot.Goldish(form->size().width - 42, form->size().height - 36)) << "gold confirm button";
}

}  // namespace
}  // namespace zrn::ui::test
