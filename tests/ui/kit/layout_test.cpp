/*
 * Layout tests: each builds a 400x300 window from a body of skin XML, lays it out once and checks
 * control rectangles worked out from sizes, margins, paddings and visibility.
 */
#include "kit/ui/tab_box.h"
#include "tests/ui/kit/kit_fixture.h"

namespace kit::ui::test {
namespace {

class LayoutTest : public KitTest {
 protected:
  // EXPECT_NE is used rather than ASSERT_NE because gtest's fatal assertions only work in
  // functions returning void; callers then ASSERT on the result.
  TestForm* Open(const std::string& body) {
    WriteTheme("layout/skin.xml", "<Window size=\"400,300\">" + body + "</Window>");
    TestForm* form = WindowImplBase::Create(std::make_unique<TestForm>(*global_, "layout", "skin.xml"), nullptr);
    EXPECT_NE(form, nullptr);
    if (form != nullptr) form->EnsureLayout();
    return form;
  }
  // The name must be in the form, as the lookup's result is used directly.
  Rect PosOf(TestForm* form, const std::string& name) { return form->FindControl(name)->pos(); }
};

TEST_F(LayoutTest, NestedBoxesShareRoomAfterFixedSizesMarginsAndPadding) {
  TestForm* form = Open(R"(<VBox padding="10,10,10,10">
      <HBox name="top" height="50" childmargin="5">
        <Control name="fixed" width="100"/>
        <Control name="stretch_a"/>
        <Control name="stretch_b" margin="10,5,0,5"/>
      </HBox>
      <Control name="rest" margin="0,20,0,0"/>
      <Control name="bottom" height="30" width="80" halign="right"/>
    </VBox>)");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(PosOf(form, "top"), (Rect{10, 10, 390, 60}));
  EXPECT_EQ(PosOf(form, "fixed"), (Rect{10, 10, 110, 60}));
  // 380 - 100 - 2 * 5 - 10 (margin) = 260 shared by two stretchers.
  EXPECT_EQ(PosOf(form, "stretch_a"), (Rect{115, 10, 245, 60}));
  // stretch_b starts at 245 + 5 (childmargin) + 10 (its left margin) = 260, and its 5 px top and
  // bottom margins take it to 15..55.
  EXPECT_EQ(PosOf(form, "stretch_b"), (Rect{260, 15, 390, 55}));
  // The 20 px top margin puts rest at 60 + 20 = 80; it fills down to 260, where the 30 px bottom
  // control starts.
  EXPECT_EQ(PosOf(form, "rest"), (Rect{10, 80, 390, 260}));
  // halign right places the 80 px wide control at 390 - 80 = 310.
  EXPECT_EQ(PosOf(form, "bottom"), (Rect{310, 260, 390, 290}));
}

TEST_F(LayoutTest, FloatsSitAtTheirPosAndIgnoreTheFlow) {
  TestForm* form = Open(R"(<Box>
      <HBox name="row" height="100" padding="5,5,5,5">
        <Control name="first" width="50"/>
        <Control name="floater" float="true" pos="200,10,260,40"/>
        <Control name="sized_floater" pos="20,30,0,0" width="15" height="25"/>
        <Control name="second" width="50"/>
      </HBox>
    </Box>)");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(PosOf(form, "first"), (Rect{5, 5, 55, 95}));
  // second follows first at 55 because neither floater takes room, including sized_floater, which
  // has a pos but no float attribute.
  EXPECT_EQ(PosOf(form, "second"), (Rect{55, 5, 105, 95}));
  EXPECT_EQ(PosOf(form, "floater"), (Rect{200, 10, 260, 40}));
  // A pos with zero right and bottom takes width and height instead: 20 + 15 = 35 and 30 + 25 =
  // 55.
  EXPECT_EQ(PosOf(form, "sized_floater"), (Rect{20, 30, 35, 55}));
  // A float is hit before the flow beneath it.
  EXPECT_EQ(form->InputTargetAt({210, 20}), form->FindControl("floater"));
}

TEST_F(LayoutTest, AutoSizesFollowContentAndHiddenChildrenTakeNoRoom) {
  WriteTheme("layout/pic.png", SolidPng(33, 17, 0xFF000000));
  TestForm* form = Open(R"(<HBox>
      <Control name="pic" width="auto" height="auto" bkimage="pic.png"/>
      <Control name="hidden" width="100" visible="false"/>
      <Label name="text" width="auto" height="auto" text="Some words"/>
      <HBox name="auto_box" width="auto" height="auto" padding="1,2,3,4" childmargin="2">
        <Control width="10" height="8"/><Control width="20" height="6"/>
      </HBox>
    </HBox>)");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(PosOf(form, "pic"), (Rect{0, 0, 33, 17}));
  Rect text = PosOf(form, "text");
  EXPECT_EQ(text.left, 33);
  EXPECT_GT(text.width(), 20);
  EXPECT_GT(text.height(), 5);
  Rect box = PosOf(form, "auto_box");
  EXPECT_EQ(box.width(), 1 + 10 + 2 + 20 + 3);
  EXPECT_EQ(box.height(), 2 + 8 + 4);

  // Showing the hidden control pushes the label right.
  form->FindControl("hidden")->SetVisible(true);
  form->EnsureLayout();
  // 33 (pic) + 100 (hidden, now shown) = 133.
  EXPECT_EQ(PosOf(form, "text").left, 133);
}

TEST_F(LayoutTest, TabBoxShowsOneChildAndDefaultsToTheFirst) {
  TestForm* form = Open(R"(<TabBox name="tabs"><Control name="p0"/><Control name="p1"/><Control name="p2"/></TabBox>)");
  ASSERT_NE(form, nullptr);
  auto* tabs = form->Find<TabBox>("tabs");
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_TRUE(form->FindControl("p0")->visible());
  EXPECT_FALSE(form->FindControl("p1")->visible());
  EXPECT_TRUE(tabs->SelectItem(2));
  EXPECT_FALSE(form->FindControl("p0")->visible());
  EXPECT_TRUE(form->FindControl("p2")->visible());
  // Index 3 is past the three pages, so the call fails and the selection stays at 2.
  EXPECT_FALSE(tabs->SelectItem(3));
  EXPECT_EQ(tabs->GetCurSel(), 2);
}

}  // namespace
}  // namespace kit::ui::test
