#include <cairo.h>

#include "kit/ui/label.h"
#include "kit/ui/progress.h"
#include "tests/ui/kit/kit_fixture.h"

namespace kit::ui::test {
namespace {

class RenderTest : public KitTest {
 protected:
  RenderTest() {
    // A 9x9 frame image: red 3-pixel border, green middle.
    std::string frame = SolidPng(9, 9, 0xFFFF0000);
    WriteTheme("r/frame.png", frame);
    WriteTheme("r/skin.xml", R"(<Window size="200,120"><VBox bkcolor="#FF202020">
        <HBox height="40">
          <Control name="blue" width="50" bkcolor="#FF0000FF"/>
          <Control name="framed" width="60" bkimage="file='frame.png' corner='3,3,3,3'"/>
          <Control name="half" width="40" bkcolor="#FFFFFFFF" alpha="128"/>
        </HBox>
        <Label name="text" height="40" text="HELLO" textcolor="white" font="system_bold_14" bkcolor="#FF000000"/>
        <Progress name="bar" height="20" progresscolor="#FF00FF00" bkcolor="#FF808080" value="25"/>
      </VBox></Window>)");
  }
};

TEST_F(RenderTest, PaintsColoursImagesFadesTextAndProgress) {
  TestForm* form = WindowImplBase::Create(std::make_unique<TestForm>(*global_, "r", "skin.xml"), nullptr);
  ASSERT_NE(form, nullptr);
  CairoSurfacePtr surface = form->RenderSurface();
  cairo_surface_t* s = surface.get();
  ASSERT_EQ(cairo_image_surface_get_width(s), 200);

  EXPECT_TRUE(CloseColor(PixelAt(s, 25, 20), 0xFF0000FF));
  EXPECT_TRUE(CloseColor(PixelAt(s, 52, 2), 0xFFFF0000));     // frame image stretched over 60x40
  EXPECT_TRUE(CloseColor(PixelAt(s, 80, 20), 0xFFFF0000));
  EXPECT_TRUE(CloseColor(PixelAt(s, 130, 20), 0xFF909090, 12));  // white at half alpha over #202020
  EXPECT_TRUE(CloseColor(PixelAt(s, 199, 90), 0xFF808080));  // progress background
  EXPECT_TRUE(CloseColor(PixelAt(s, 10, 90), 0xFF00FF00));   // 25 % filled
  EXPECT_TRUE(CloseColor(PixelAt(s, 60, 90), 0xFF808080));
  EXPECT_TRUE(CloseColor(PixelAt(s, 100, 110), 0xFF202020));  // the root's colour below

  // Text: some bright pixels inside the black label, none outside its text.
  int bright = 0;
  for (int y = 40; y < 80; ++y) {
    for (int x = 0; x < 200; ++x) bright += ((PixelAt(s, x, y) >> 8) & 0xFF) > 128 ? 1 : 0;
  }
  EXPECT_GT(bright, 40);
  EXPECT_TRUE(CloseColor(PixelAt(s, 198, 42), 0xFF000000));

  std::string png = folder_.Join("window.png");
  ASSERT_TRUE(form->RenderPng(png));
  CairoSurfacePtr back(cairo_image_surface_create_from_png(png.c_str()));
  ASSERT_EQ(cairo_surface_status(back.get()), CAIRO_STATUS_SUCCESS);
  EXPECT_TRUE(CloseColor(PixelAt(back.get(), 25, 20), 0xFF0000FF));
}

TEST_F(RenderTest, ChangesInvalidateOnlyTheirControl) {
  TestForm* form = WindowImplBase::Create(std::make_unique<TestForm>(*global_, "r", "skin.xml"), nullptr);
  ASSERT_NE(form, nullptr);
  CairoSurfacePtr first = form->RenderSurface();
  form->TakeInvalidRect();
  form->Find<Progress>("bar")->SetValue(50);
  EXPECT_EQ(form->TakeInvalidRect(), (Rect{0, 80, 200, 100}));
  form->FindControl("blue")->SetBkColor("#FF00FF00");
  EXPECT_EQ(form->TakeInvalidRect(), (Rect{0, 0, 50, 40}));
  CairoSurfacePtr second = form->RenderSurface();
  EXPECT_TRUE(CloseColor(PixelAt(second.get(), 25, 20), 0xFF00FF00));
  EXPECT_TRUE(CloseColor(PixelAt(second.get(), 90, 90), 0xFF00FF00));
}

// A window's background is decoded ahead on a thread of its own; the frame
// shows it all the same, and a skin reload while an image is still being
// decoded gives the new skin's image, not the old one.
TEST_F(RenderTest, BackgroundDecodedAheadShowsAndAReloadDropsItsOldImage) {
  WriteTheme("bg/back.png", SolidPng(100, 60, 0xFF00FF00));
  WriteTheme("bg/skin.xml", R"(<Window size="100,60"><VBox bkimage="back.png"/></Window>)");
  TestForm* form = WindowImplBase::Create(std::make_unique<TestForm>(*global_, "bg", "skin.xml"), nullptr);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(CloseColor(PixelAt(form->RenderSurface().get(), 50, 30), 0xFF00FF00));

  WriteTheme("bg/other.png", SolidPng(10, 10, 0xFFFF0000));
  const ImageSpec spec = ImageSpec::Parse("other.png");
  global_->PrefetchImage(spec, "bg");
  WriteTheme("bg/other.png", SolidPng(20, 20, 0xFF0000FF));
  ASSERT_TRUE(global_->Reload());
  std::shared_ptr<Image> image = global_->GetImage(spec, "bg");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size().width, 20);
  EXPECT_TRUE(CloseColor(PixelAt(image->surface(), 5, 5), 0xFF0000FF));
}

}  // namespace
}  // namespace kit::ui::test
