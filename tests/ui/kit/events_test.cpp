/*
 * Drives kit UI controls in a TestForm built from inline skin markup, feeding input through
 * InputSimulator or the form's own Dispatch methods. Handlers push what they see into vectors or
 * counters, which each test compares with the exact expected sequence, so both the order and the
 * absence of events are checked. The tests cover click bubbling, press and release, option groups,
 * edit fields, key routing, list scrolling, combo selection, Tab order, Enter handling, and
 * removing controls inside a click.
 */
#include "kit/ui/button.h"
#include "kit/ui/combo.h"
#include "kit/ui/input_simulator.h"
#include "kit/ui/list_box.h"
#include "kit/ui/option.h"
#include "kit/ui/rich_edit.h"
#include "tests/ui/kit/kit_fixture.h"

namespace kit::ui::test {
namespace {

class EventsTest : public KitTest {
 protected:
  // Wraps the body in a 400 by 300 Window and writes it as the theme "events/skin.xml" before
  // creating the form; it uses EXPECT rather than ASSERT because gtest's ASSERT cannot return a
  // value, so callers ASSERT on the returned pointer themselves.
  TestForm* Open(const std::string& body) {
    WriteTheme("events/skin.xml", "<Window size=\"400,300\">" + body + "</Window>");
    TestForm* form = WindowImplBase::Create(std::make_unique<TestForm>(*global_, "events", "skin.xml"), nullptr);
    EXPECT_NE(form, nullptr);
    if (form != nullptr) form->Show();
    return form;
  }
};

TEST_F(EventsTest, ClicksBubbleToTheRootUnlessAHandlerStopsThem) {
  TestForm* form = Open(R"(<VBox name="root"><HBox name="bar" height="40">
      <Button name="go" width="80"/><Button name="stop" width="80"/><Button name="off" width="80" enabled="false"/>
    </HBox></VBox>)");
  ASSERT_NE(form, nullptr);
  std::vector<std::string> seen;
  auto* root = form->Find<Box>("root");
  root->AttachBubbledEvent(EventType::kClick, [&](const EventArgs& e) {
    seen.push_back("root:" + e.sender->name());
    return true;
  });
  form->Find<Box>("bar")->AttachBubbledEvent(EventType::kClick, [&](const EventArgs& e) {
    seen.push_back("bar:" + e.sender->name());
    // Returning false stops bubbling, so a click on "stop" never reaches the root.
    return e.sender->name() != "stop";
  });
  form->FindControl("go")->AttachClick([&](const EventArgs&) {
    seen.push_back("own:go");
    return true;
  });
  InputSimulator input(*form);
  ASSERT_TRUE(input.Click("go"));
  ASSERT_TRUE(input.Click("stop"));
  ASSERT_TRUE(input.Click("off"));
  // The trace for "go" runs from its own handler to the bar and then to the root; "stop" ends at
  // the bar; the disabled "off" records nothing, although Click still reports success.
  EXPECT_EQ(seen, (std::vector<std::string>{"own:go", "bar:go", "root:go", "bar:stop"}));
}

TEST_F(EventsTest, PressThenReleaseElsewhereIsNoClickAndHoverEntersAndLeaves) {
  TestForm* form = Open(R"(<HBox><Button name="a" width="80"/><Button name="b" width="80"/></HBox>)");
  ASSERT_NE(form, nullptr);
  form->EnsureLayout();
  int clicks = 0;
  std::vector<std::string> hover;
  auto* a = form->FindControl("a");
  a->AttachClick([&](const EventArgs&) { return ++clicks, true; });
  a->AttachEvent(EventType::kMouseEnter, [&](const EventArgs&) { return hover.push_back("enter"), true; });
  a->AttachEvent(EventType::kMouseLeave, [&](const EventArgs&) { return hover.push_back("leave"), true; });
  form->DispatchMouseMove(a->pos().center());
  EXPECT_EQ(a->state(), ControlState::kHot);
  form->DispatchMouseDown(a->pos().center());
  EXPECT_EQ(a->state(), ControlState::kPushed);
  // Moving off "a" while it is pressed raises the leave event; releasing over "b" then gives
  // neither button a click.
  form->DispatchMouseMove(form->FindControl("b")->pos().center());
  form->DispatchMouseUp(form->FindControl("b")->pos().center());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(hover, (std::vector<std::string>{"enter", "leave"}));
  EXPECT_EQ(a->state(), ControlState::kNormal);
}

TEST_F(EventsTest, OptionGroupsExcludeEachOtherAndQuietSelectionRaisesNothing) {
  TestForm* form = Open(R"(<VBox>
      <Option name="o1" group="g" height="20" selected="true"/><Option name="o2" group="g" height="20"/>
      <Option name="o3" group="g" height="20"/><Option name="other" group="h" height="20" selected="true"/>
      <CheckBox name="check" height="20"/>
    </VBox>)");
  ASSERT_NE(form, nullptr);
  auto* o1 = form->Find<Option>("o1");
  auto* o2 = form->Find<Option>("o2");
  auto* o3 = form->Find<Option>("o3");
  std::vector<std::string> events;
  for (Option* o : {o1, o2, o3}) {
    o->AttachEvent(EventType::kSelect, [&, o](const EventArgs&) { return events.push_back("+" + o->name()), true; });
    o->AttachEvent(EventType::kUnselect, [&, o](const EventArgs&) { return events.push_back("-" + o->name()), true; });
  }
  InputSimulator input(*form);
  input.Click("o2");
  // Clicking "o2" unselects the group's current member before selecting the new one, hence "-o1"
  // precedes "+o2"; group "h" is untouched.
  EXPECT_EQ(events, (std::vector<std::string>{"-o1", "+o2"}));
  EXPECT_TRUE(o2->IsSelected());
  EXPECT_FALSE(o1->IsSelected());
  EXPECT_TRUE(form->Find<Option>("other")->IsSelected());  // another group

  input.Click("o2");  // a selected option of a group stays selected
  EXPECT_TRUE(o2->IsSelected());

  events.clear();
  // With false as the second argument no select or unselect events are raised, yet the group rule
  // still clears "o2".
  o3->Selected(true, false);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(o2->IsSelected());

  auto* check = form->Find<CheckBox>("check");
  input.Click("check");
  EXPECT_TRUE(check->IsChecked());
  input.Click("check");
  EXPECT_FALSE(check->IsChecked());
}

TEST_F(EventsTest, EditFieldTypesDeletesAndReportsEnterAndFocusLoss) {
  TestForm* form = Open(R"(<VBox>
      <RichEdit name="speed" height="30" number="true" maxchar="5"/>
      <RichEdit name="name" height="30"/>
      <Control name="background"/>
    </VBox>)");
  ASSERT_NE(form, nullptr);
  auto* speed = form->Find<RichEdit>("speed");
  std::vector<std::string> events;
  speed->AttachEvent(EventType::kTextChange, [&](const EventArgs&) { return events.push_back("change:" + speed->text()), true; });
  speed->AttachEvent(EventType::kReturn, [&](const EventArgs&) { return events.push_back("return"), true; });
  speed->AttachEvent(EventType::kKillFocus, [&](const EventArgs&) { return events.push_back("kill"), true; });
  InputSimulator input(*form);
  ASSERT_TRUE(input.Type("speed", "1a2345678"));
  // Of "1a2345678" the letter is dropped and the digits after the fifth are refused, so change
  // fires once for each accepted digit, from "1" to "12345".
  EXPECT_EQ(speed->text(), "12345");  // digits only, five at most
  input.Press(Key::kBackspace);
  input.Press(Key::kHome);
  // Backspace at the end leaves "1234"; Home then Delete removes the leading "1", giving "234".
  input.Press(Key::kDelete);
  EXPECT_EQ(speed->text(), "234");
  input.Press(Key::kReturn);
  EXPECT_EQ(form->focus(), speed);
  // Return keeps the focus in the field; clicking a plain control clears the focus and raises the
  // kill-focus event.
  input.Click("background");
  EXPECT_EQ(form->focus(), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"change:1", "change:12", "change:123", "change:1234", "change:12345",
                                               "change:1234", "change:234", "return", "kill"}));

  // A program's SetEditText raises no text change.
  events.clear();
  speed->SetEditText("10240");
  EXPECT_TRUE(events.empty());

  ASSERT_TRUE(input.Type("name", "Zé"));
  input.Press(Key::kLeft);
  input.Press(Key::kBackspace);
  // Left moves over "é" as one character, so Backspace removes the "Z" rather than half of the
  // two-byte "é".
  EXPECT_EQ(form->Find<RichEdit>("name")->text(), "é");  // whole characters
}

TEST_F(EventsTest, FormSeesKeysBeforeTheFocusedControl) {
  TestForm* form = Open(R"(<VBox><RichEdit name="edit" height="30"/></VBox>)");
  ASSERT_NE(form, nullptr);
  int returns = 0;
  form->FindControl("edit")->AttachEvent(EventType::kReturn, [&](const EventArgs&) { return ++returns, true; });
  InputSimulator input(*form);
  input.Click("edit");
  input.Press(Key::kReturn);
  EXPECT_EQ(returns, 1);
  form->ownKeys = {Key::kReturn};
  input.Press(Key::kReturn);
  EXPECT_EQ(returns, 1);
  // The form records both presses, although it claims Return only the second time; from then on
  // the edit no longer sees Return.
  EXPECT_EQ(form->keys.size(), 2u);
}

TEST_F(EventsTest, ListScrollsReportsOffsetsAndCanSuppressOneScrollsEvents) {
  std::string items;
  for (int i = 0; i < 10; ++i) items += "<ListContainerElement name=\"item" + std::to_string(i) + "\" height=\"50\"/>";
  TestForm* form = Open("<VBox><VListBox name=\"list\" height=\"200\" vscrollbar=\"true\" childmargin=\"10\">" + items +
                        "</VListBox><Control/></VBox>");
  ASSERT_NE(form, nullptr);
  form->EnsureLayout();
  auto* list = form->Find<ListBox>("list");
  EXPECT_EQ(list->ItemTopOffset(0), 0);
  // Item 3 starts after three 50-pixel items, each followed by a 10-pixel margin: 3 × 60 = 180. An
  // index past the end gives 0.
  EXPECT_EQ(list->ItemTopOffset(3), 180);
  EXPECT_EQ(list->ItemTopOffset(42), 0);
  // 500 pixels of items plus 90 of margins, minus the 200-pixel view, gives a range of 390.
  EXPECT_EQ(list->scrollRange(), 10 * 50 + 9 * 10 - 200);

  std::vector<int64_t> positions;
  list->AttachEvent(EventType::kScrollChange, [&](const EventArgs& e) { return positions.push_back(e.lParam), true; });
  list->ScrollBy(120, true);
  // An animated scroll moves over several loop turns, so the test runs the loop until the
  // animation ends before reading the position.
  ASSERT_TRUE(RunUntil([&] { return !list->scrollAnimating(); }));
  EXPECT_EQ(list->scrollPos(), 120);
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions.back(), 120);
  EXPECT_EQ(list->ItemTopOffset(3), 180);  // offsets do not move with scrolling
  // Offsets stay fixed while scrolling; item positions move by the scroll position, so item 3 now
  // sits at 180 − 120 = 60.
  EXPECT_EQ(list->GetItemAt(3)->pos().top, 180 - 120);

  positions.clear();
  list->SuppressScrollEventOnce();
  list->ScrollBy(-60, true);
  ASSERT_TRUE(RunUntil([&] { return !list->scrollAnimating(); }));
  EXPECT_EQ(list->scrollPos(), 60);
  EXPECT_TRUE(positions.empty());
  // The immediate scroll of 1000 is clamped to 390 and reports once, showing that the suppression
  // ended with the previous scroll.
  list->ScrollBy(1000, false);  // the flag held for one scroll only; clamped to the range
  EXPECT_EQ(positions, (std::vector<int64_t>{list->scrollRange()}));

  InputSimulator input(*form);
  input.Wheel("list", 1);
  // One wheel step from the bottom end moves the list back below its range.
  EXPECT_LT(list->scrollPos(), list->scrollRange());
}

TEST_F(EventsTest, ListAndComboSelectItemsAndReportIndexes) {
  TestForm* form = Open(R"(<VBox>
      <Combo name="combo" height="30" dropboxsize="0,100">
        <ListContainerElement height="25" text="zero" dataid="0"/>
        <ListContainerElement height="25" text="one" dataid="1"/>
        <ListContainerElement height="25" text="two" dataid="2"/>
      </Combo>
      <Control name="below"/>
    </VBox>)");
  ASSERT_NE(form, nullptr);
  auto* combo = form->Find<Combo>("combo");
  std::vector<std::pair<int64_t, int64_t>> selects;
  combo->AttachEvent(EventType::kSelect, [&](const EventArgs& e) { return selects.emplace_back(e.wParam, e.lParam), true; });
  combo->SelectItem(1, false);
  // Selecting in code with false raises no select event.
  EXPECT_TRUE(selects.empty());

  InputSimulator input(*form);
  input.Click("combo");
  ASSERT_TRUE(combo->IsDropDownOpen());
  // Lays out the open drop-down so its items have positions before one is clicked.
  form->EnsureLayout();
  // The list lies over "below"; its third item takes the click.
  Rect third = combo->GetItemAt(2)->pos();
  input.ClickAt(third.center());
  EXPECT_FALSE(combo->IsDropDownOpen());
  // wParam carries 2, the index clicked, and lParam carries 1, the selection set quietly before.
  EXPECT_EQ(selects, (std::vector<std::pair<int64_t, int64_t>>{{2, 1}}));
  EXPECT_EQ(combo->GetItemAt(static_cast<size_t>(combo->GetCurSel()))->dataId(), "2");

  // A press outside closes the list without choosing.
  input.Click("combo");
  ASSERT_TRUE(combo->IsDropDownOpen());
  // This point lies inside the window but outside both the combo and its list.
  input.ClickAt({390, 290});
  EXPECT_FALSE(combo->IsDropDownOpen());
  EXPECT_EQ(selects.size(), 1u);
}

// Tab walks the focusable controls in layout order (skipping disabled and
// hidden ones), Shift+Tab walks them backwards; both wrap around.
TEST_F(EventsTest, TabAndShiftTabMoveTheFocusThroughTheWindowsControls) {
  TestForm* form = Open(R"(<VBox>
      <RichEdit name="edit" height="30"/>
      <Button name="off" height="30" enabled="false"/>
      <Option name="choice" height="30" group="g"/>
      <Button name="hidden" height="30" visible="false"/>
      <Button name="ok" height="30"/>
    </VBox>)");
  ASSERT_NE(form, nullptr);
  form->EnsureLayout();
  const Key tab = Key::kTab;
  const Key back = Key::kBackTab;
  // Each case starts with the focus cleared, so the first Tab lands on the first focusable control
  // and the first Shift+Tab on the last. The disabled and hidden buttons are never visited. In the
  // third case, Back from "edit" wraps to "ok".
  const struct {
    std::vector<Key> keys;  // pressed with nothing focused
    std::vector<std::string> visited;
  } cases[] = {
      {{tab, tab, tab, tab}, {"edit", "choice", "ok", "edit"}},
      {{back, back, back, back}, {"ok", "choice", "edit", "ok"}},
      {{tab, tab, back, back, back, tab}, {"edit", "choice", "edit", "ok", "choice", "ok"}},
  };
  for (const auto& c : cases) {
    form->KillFocus();
    std::vector<std::string> visited;
    for (Key key : c.keys) {
      InputSimulator(*form).Press(key);
      // An empty name stands for no focus.
      visited.push_back(form->focus() != nullptr ? form->focus()->name() : "");
    }
    // The pointer difference gives the index of the failing case.
    EXPECT_EQ(visited, c.visited) << "case " << &c - cases;
  }
}

// A number field takes pasted text and the full-width digits of an input
// method as digits; Ctrl+A selects everything, which the next edit replaces.
TEST_F(EventsTest, NumberFieldTakesPasteFullWidthDigitsAndSelectAll) {
  TestForm* form = Open(R"(<VBox><RichEdit name="speed" height="30" number="true" maxchar="8"/></VBox>)");
  ASSERT_NE(form, nullptr);
  auto* field = form->Find<RichEdit>("speed");
  InputSimulator input(*form);
  ASSERT_TRUE(input.Click("speed"));
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"\xEF\xBC\x91\xEF\xBC\x92", "12"},  // full-width "12" from an input method
      {"3 KB/s\n4", "1234"},                  // a paste with other characters
      {"\xEF\xBC\xA1", "1234"},              // full-width "A": no digit
  };
  // The cases build on one another: each input is appended to the text already in the field, so
  // the paste adds only its "3" and "4".
  for (const auto& c : cases) {
    form->DispatchChar(c.typed);
    EXPECT_EQ(field->text(), c.shown) << c.typed;
  }
  input.Press(Key::kSelectAll);
  form->DispatchChar("9");
  EXPECT_EQ(field->text(), "9");
  input.Press(Key::kSelectAll);
  input.Press(Key::kBackspace);
  EXPECT_EQ(field->text(), "");
}

// Enter presses a focused push button, not the window's default action; on a
// focused option the window decides; in an open drop-down Enter only closes it.
TEST_F(EventsTest, EnterActsOnTheFocusedButtonAndOnlyClosesAnOpenDropDown) {
  TestForm* form = Open(R"(<VBox>
      <Button name="other" height="30"/>
      <Option name="choice" height="30" group="g"/>
      <Combo name="combo" height="30" dropboxsize="0,100">
        <ListContainerElement height="25" text="zero"/><ListContainerElement height="25" text="one"/>
      </Combo>
    </VBox>)");
  ASSERT_NE(form, nullptr);
  form->ownKeys = {Key::kReturn};  // the window's default action
  int otherClicks = 0;
  form->FindControl("other")->AttachClick([&](const EventArgs&) { return ++otherClicks, true; });
  InputSimulator input(*form);
  // The click that focuses "other" also counts as a click, so the counters are reset before Enter
  // is tested.
  ASSERT_TRUE(input.Click("other"));
  otherClicks = 0;
  form->keys.clear();
  input.Press(Key::kReturn);
  EXPECT_EQ(otherClicks, 1);
  EXPECT_TRUE(form->keys.empty()) << "the default action ran too";

  ASSERT_TRUE(input.Click("choice"));
  input.Press(Key::kReturn);
  // On a focused option Enter is not consumed and reaches the form's default action.
  EXPECT_EQ(form->keys, std::vector<Key>{Key::kReturn});

  auto* combo = form->Find<Combo>("combo");
  ASSERT_TRUE(input.Click("combo"));
  ASSERT_TRUE(combo->IsDropDownOpen());
  form->keys.clear();
  input.Press(Key::kReturn);
  // Enter closes the list without reaching the form's keys.
  EXPECT_FALSE(combo->IsDropDownOpen());
  EXPECT_TRUE(form->keys.empty()) << "Enter went on past the drop-down";
}

TEST_F(EventsTest, RemovingControlsInsideTheirOwnClickIsSafe) {
  TestForm* form = Open(R"(<HBox name="bar"><Button name="self_removing" width="80"/></HBox>)");
  ASSERT_NE(form, nullptr);
  auto* bar = form->Find<Box>("bar");
  int rootSaw = 0;
  bar->AttachBubbledEvent(EventType::kClick, [&](const EventArgs&) { return ++rootSaw, true; });
  // RemoveAll destroys the clicked button itself; the bar is captured by pointer, and it stays
  // alive because only its children go.
  form->FindControl("self_removing")->AttachClick([bar](const EventArgs&) {
    bar->RemoveAll();
    return true;
  });
  InputSimulator input(*form);
  ASSERT_TRUE(input.Click("self_removing"));
  EXPECT_EQ(bar->count(), 0u);
  // With the sender gone, bubbling stops before the bar's handler runs.
  EXPECT_EQ(rootSaw, 0);  // the sender is gone: the event stops
}

}  // namespace
}  // namespace kit::ui::test
