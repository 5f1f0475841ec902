/*
 * Drives the settings window through the fake host: it checks its layout, the two speed fields'
 * caps, keyboard and close paths, the language and close choices, page scrolling and label
 * highlighting, the busy states of the resource buttons, the game folder picker, repair and update
 * actions, and the answer the window posts. Each test opens the form with `fake_.current` as its
 * starting settings and reads back what the window asked of the host: `fake_.applied` gains one
 * entry per confirm and stays empty on any cancel. Tests that open the window more than once drain
 * the loop between openings so the previous form is gone.
 */
#include <algorithm>
#include <array>

#include "config/language_table.h"
#include "kit/ui/button.h"
#include "kit/ui/combo.h"
#include "kit/ui/label.h"
#include "kit/ui/list_box.h"
#include "kit/ui/option.h"
#include "kit/ui/ui_constants.h"
#include "tests/ui/settings/settings_fixture.h"
#include "ui/setting_tab_label.h"

namespace zrn::ui::test {
namespace {

using kit::ui::Key;

// Names of the two speed edit fields, the download cap and the pre-download cap, which several
// tests drive identically.
constexpr char kSpeed[] = "text_speed";
constexpr char kPredlcSpeed[] = "predlc_text_speed";

TEST_F(SettingsTest, OpensAsTheOwnersModalChildWithThreePagesAndTheirLabels) {
  ASSERT_NE(Open(), nullptr);
  // The open form must be reachable from the global manager, and its owner is disabled while it is
  // open, as a modal child.
  EXPECT_EQ(SettingForm::Find(*global_), form_);
  EXPECT_FALSE(owner_->IsEnabled());
  EXPECT_EQ(form_->size().width, 844);
  EXPECT_EQ(form_->size().height, 540);
  auto* labels = form_->Find<kit::ui::ListBox>("setting_btns");
  auto* pages = form_->Find<kit::ui::ListBox>("setting_pages");
  ASSERT_NE(labels, nullptr);
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(labels->count(), 3u);
  ASSERT_EQ(pages->count(), 3u);
  const std::array<std::string, 3> texts = {"General", "Game Resources", "Version Info"};
  for (int i = 0; i < 3; ++i) {
    // Labels are named "0", "1" and "2"; later tests click them by those names to scroll to a
    // page.
    auto* label = dynamic_cast<SettingComponents::TabLabel*>(labels->GetItemAt(i));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->name(), std::to_string(i));
    EXPECT_EQ(label->tabName()->text(), texts[i]);
    // A highlighted label shows a disabled tab name, so at opening only label 0 has `enabled()`
    // false.
    EXPECT_EQ(label->tabName()->enabled(), i != 0) << "only the first label is highlighted";
  }
  EXPECT_EQ(form_->highlightedPage(), 0);
  EXPECT_TRUE(form_->FindControl("vbox_set_language")->visible());
}

// One typed value, the text expected while still typing, the text after the field loses focus, and
// the value the confirm stores.
struct SpeedCase {
  const char* typed;
  const char* whileTyping;
  const char* afterLeaving;
  int stored;
};

class SpeedFieldTest : public SettingsTest, public ::testing::WithParamInterface<SpeedCase> {};

// Both fields share one rule: typing caps at once, and leaving the field raises too-small values.
TEST_P(SpeedFieldTest, CapsWhileTypingAndClampsWhenTheFieldIsLeft) {
  const SpeedCase& c = GetParam();
  fake_.current.downloadLimit = true;
  fake_.current.predlcLimit = true;
  ASSERT_NE(Open(), nullptr);
  // The cases bear out a range of 100 to 10240: "50" stays 50 while typing but becomes 100 on
  // leaving, "99999" turns 10240 at once, and "00750" drops its leading zeros.
  for (const char* field : {kSpeed, kPredlcSpeed}) {
    SCOPED_TRACE(field);
    Retype(field, c.typed);
    EXPECT_EQ(FieldText(field), c.whileTyping);
    // Taking the focus away from the form is what triggers the clamp on the field being left.
    form_->KillFocus();
    EXPECT_EQ(FieldText(field), c.afterLeaving);
  }
  form_->Confirm();
  ASSERT_EQ(fake_.applied.size(), 1u);
  EXPECT_EQ(fake_.applied[0].downloadSpeed, c.stored);
  EXPECT_EQ(fake_.applied[0].predlcSpeed, c.stored);
}

// Cases cover over the cap, under the floor, empty, zero, leading zeros and one past the cap.
INSTANTIATE_TEST_SUITE_P(Speeds, SpeedFieldTest,
                         ::testing::Values(SpeedCase{"99999", "10240", "10240", 10240},
                                           SpeedCase{"50", "50", "100", 100},
                                           SpeedCase{"", "", "100", 100},
                                           SpeedCase{"0", "0", "100", 100},
                                           SpeedCase{"00750", "750", "750", 750},
                                           SpeedCase{"10241", "10240", "10240", 10240}));

// With both caps off by default, the fields are disabled but still show the stored 4096 and 2048
// from the fixture.
TEST_F(SettingsTest, TheSpeedFieldFollowsItsLimitOption) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(Enabled(kSpeed));
  EXPECT_TRUE(form_->Find<kit::ui::Option>("option_nolimit_speed")->IsSelected());
  EXPECT_EQ(FieldText(kSpeed), "4096");
  EXPECT_EQ(FieldText(kPredlcSpeed), "2048");
  ScrollIntoView("option_limit_speed");
  ASSERT_TRUE(input_->Click("option_limit_speed"));
  EXPECT_TRUE(Enabled(kSpeed));
  // Turning on the download cap enables only its own field; the pre-download field keeps following
  // its own option.
  EXPECT_FALSE(Enabled(kPredlcSpeed)) << "the groups are independent";
  form_->Confirm();
  ASSERT_EQ(fake_.applied.size(), 1u);
  EXPECT_TRUE(fake_.applied[0].downloadLimit);
  EXPECT_FALSE(fake_.applied[0].predlcLimit);
}

// Enter in the download field clamps "50" to 100 and drops the focus; it updates the window's copy
// but applies nothing and leaves the window open.
TEST_F(SettingsTest, EnterInTheDownloadSpeedValidatesAndKeepsTheWindowOpen) {
  fake_.current.downloadLimit = true;
  ASSERT_NE(Open(), nullptr);
  Retype(kSpeed, "50");
  input_->Press(Key::kReturn);
  EXPECT_EQ(FieldText(kSpeed), "100");
  EXPECT_EQ(form_->focus(), nullptr);
  EXPECT_FALSE(Closed());
  EXPECT_TRUE(fake_.applied.empty());
  EXPECT_EQ(form_->settingsCopy().downloadSpeed, 100);
}

// Enter in the pre-download field also clamps, but then confirms: the window closes and one apply
// carries 100.
TEST_F(SettingsTest, EnterInThePreDownloadSpeedValidatesAndConfirms) {
  fake_.current.predlcLimit = true;
  ASSERT_NE(Open(), nullptr);
  Retype(kPredlcSpeed, "50");
  input_->Press(Key::kReturn);
  EXPECT_EQ(FieldText(kPredlcSpeed), "100");
  EXPECT_TRUE(Closed());
  ASSERT_EQ(fake_.applied.size(), 1u);
  EXPECT_EQ(fake_.applied[0].predlcSpeed, 100);
}

// The first Escape only leaves the field, clamping 99999 to 10240; the second cancels, applies
// nothing and re-enables the owner.
TEST_F(SettingsTest, EscapeInTheDownloadSpeedOnlyLeavesTheFieldThenCancels) {
  fake_.current.downloadLimit = true;
  ASSERT_NE(Open(), nullptr);
  Retype(kSpeed, "99999");
  input_->Press(Key::kEscape);
  EXPECT_FALSE(Closed());
  EXPECT_EQ(FieldText(kSpeed), "10240");
  input_->Press(Key::kEscape);
  EXPECT_TRUE(Closed());
  EXPECT_TRUE(fake_.applied.empty());
  EXPECT_TRUE(owner_->IsEnabled());
}

// The combo lists the languages in `SettingsLanguageOrder()`, each item's data id holding its
// language type as text, e.g. item 3 carries "14".
TEST_F(SettingsTest, LanguageChoiceIsAppliedOnlyByConfirmAndTheOwnerHearsOfTheClose) {
  ASSERT_NE(Open(), nullptr);
  auto* combo = form_->Find<kit::ui::Combo>("combo_set_language");
  ASSERT_NE(combo, nullptr);
  const auto order = SettingsLanguageOrder();
  ASSERT_EQ(combo->count(), order.size());
  EXPECT_EQ(combo->GetItemAt(0)->text(), "English");
  EXPECT_EQ(combo->GetItemAt(3)->text(), "Русский");
  EXPECT_EQ(combo->GetItemAt(3)->dataId(), "14");
  EXPECT_EQ(combo->GetCurSel(), 0);

  ASSERT_TRUE(input_->Click("combo_set_language"));
  ASSERT_TRUE(combo->IsDropDownOpen());
  // Lays the open drop-down out so the item's position is valid before clicking its centre.
  form_->EnsureLayout();
  input_->ClickAt(combo->GetItemAt(1)->pos().center());  // Français
  EXPECT_FALSE(combo->IsDropDownOpen());
  // Picking item 1 sets the copy's language type to 6 and closes the drop-down, but nothing is
  // applied yet.
  EXPECT_EQ(form_->settingsCopy().languageType, 6);
  EXPECT_TRUE(fake_.applied.empty()) << "nothing is applied before confirm";
  // Clears the owner's log so the check below sees only what the close sends.
  owner_->messages.clear();

  ASSERT_TRUE(input_->Click("btn_confirm"));
  EXPECT_TRUE(Closed());
  ASSERT_EQ(fake_.applied.size(), 1u);
  EXPECT_EQ(fake_.applied[0].languageType, 6);
  // Closing sends the owner exactly one message, `kMsgBecameTopWindow`.
  EXPECT_EQ(owner_->messages, std::vector<uint32_t>{kMsgBecameTopWindow});
  EXPECT_TRUE(owner_->IsEnabled());
}

TEST_F(SettingsTest, CancelAndTheSystemCloseDropTheChanges) {
  // The same change is dropped three ways: the cancel button, the close button and the system
  // close command.
  for (const char* how : {"btn_cancel", "btn_close", "sys_close"}) {
    SCOPED_TRACE(how);
    fake_.applied.clear();
    ASSERT_NE(Open(), nullptr);
    ScrollIntoView("checkbox_start");
    ASSERT_TRUE(input_->Click("checkbox_start"));
    EXPECT_TRUE(form_->settingsCopy().automaticStart);
    if (std::string(how) == "sys_close") {
      form_->SendSysCommand(kit::ui::kSysCommandClose);
    } else {
      ASSERT_TRUE(input_->Click(how));
    }
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(fake_.applied.empty());
    EXPECT_TRUE(owner_->IsEnabled());
    // Lets the closed form go away before the next pass opens a new one.
    Drain();
  }
}

TEST_F(SettingsTest, CloseAndStartChoicesReachTheConfirmedCopy) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(form_->Find<kit::ui::Option>("option_exit")->IsSelected());
  ScrollIntoView("option_trayicon");
  ASSERT_TRUE(input_->Click("option_trayicon"));
  // Three clicks on the checkbox leave it ticked, since an odd number of toggles from off ends on.
  ASSERT_TRUE(input_->Click("checkbox_start"));
  ASSERT_TRUE(input_->Click("checkbox_start"));
  ASSERT_TRUE(input_->Click("checkbox_start"));
  // With no field focused, Enter confirms the window.
  input_->Press(Key::kReturn);
  ASSERT_EQ(fake_.applied.size(), 1u);
  EXPECT_TRUE(fake_.applied[0].closeToHide);
  EXPECT_TRUE(fake_.applied[0].automaticStart);
}

// Tab walks the settings window's controls: the general page's choices, the
// speed fields, and on to the window's buttons, then around again.
TEST_F(SettingsTest, TabMovesThroughTheControlsInLayoutOrder) {
  // The speed fields take the focus only while their caps are on.
  fake_.current.downloadLimit = true;
  fake_.current.predlcLimit = true;
  ASSERT_NE(Open(), nullptr);
  form_->EnsureLayout();
  std::vector<std::string> order;
  // At most 60 Tab presses; the walk stops when focus is lost or comes back to the first control
  // seen.
  for (int i = 0; i < 60; ++i) {
    input_->Press(Key::kTab);
    if (form_->focus() == nullptr) break;
    const std::string name = form_->focus()->name();
    if (!order.empty() && name == order.front()) break;
    order.push_back(name);
  }
  // Gives a control's place in the walk, or `order.size()` when the focus never reached it, so
  // `at(x) < size` checks that it was reached.
  auto at = [&order](const std::string& name) {
    return std::find(order.begin(), order.end(), name) - order.begin();
  };
  ASSERT_LT(at("checkbox_start"), static_cast<long>(order.size()));
  EXPECT_LT(at("checkbox_start"), at("option_trayicon"));
  EXPECT_LT(at("option_trayicon"), at("text_speed"));
  std::string walked;
  for (const std::string& name : order) walked += name + " ";
  EXPECT_LT(at("text_speed"), at("predlc_text_speed")) << walked;
  EXPECT_LT(at("predlc_text_speed"), static_cast<long>(order.size())) << "the focus never reached the second speed field";
  EXPECT_LT(at("btn_confirm"), static_cast<long>(order.size())) << "the focus never reached the confirm button";
}

// Without a tray host the close option says that closing minimises, and it
// follows the host coming and going while the window is open.
TEST_F(SettingsTest, CloseOptionNamesMinimisingWithoutATrayHost) {
  // With no tray host the tray option switches to a text id meaning minimise; each `RefreshPages`
  // call picks the id again from `TrayAvailable()`.
  fake_.trayAvailable = false;
  ASSERT_NE(Open(), nullptr);
  auto* tray = form_->Find<kit::ui::Option>("option_trayicon");
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->textId(), "STRING_SHUT_OPTION_MINIMIZE_NO_TRAY");
  EXPECT_EQ(tray->DisplayText(), "Minimize (no system tray found)");
  fake_.trayAvailable = true;
  form_->RefreshPages();
  EXPECT_EQ(tray->textId(), "STRING_SHUT_OPTION_TRAYICON");
  fake_.trayAvailable = false;
  form_->RefreshPages();
  EXPECT_EQ(tray->textId(), "STRING_SHUT_OPTION_MINIMIZE_NO_TRAY");
}

// The three playing options form one exclusive group: selecting pause clears the stored background
// choice, and the last click, full speed, is what confirm applies.
TEST_F(SettingsTest, DownloadWhilePlayingShowsTheStoredChoiceAndTheClickedOneIsConfirmed) {
  fake_.current.downloadWhilePlaying = PlayingMode::kBackground;
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(form_->Find<kit::ui::Option>("option_playing_background")->IsSelected());
  EXPECT_FALSE(form_->Find<kit::ui::Option>("option_playing_pause")->IsSelected());
  ScrollIntoView("option_playing_pause");
  ASSERT_TRUE(input_->Click("option_playing_pause"));
  EXPECT_FALSE(form_->Find<kit::ui::Option>("option_playing_background")->IsSelected());
  ScrollIntoView("option_playing_full");
  ASSERT_TRUE(input_->Click("option_playing_full"));
  ASSERT_TRUE(input_->Click("btn_confirm"));
  ASSERT_EQ(fake_.applied.size(), 1u);
  EXPECT_EQ(fake_.applied[0].downloadWhilePlaying, PlayingMode::kFullSpeed);
}

// The buttons use "system_button_bold_18" exactly when the language is Russian; the English pass
// checks they do not.
TEST_F(SettingsTest, RussianUsesTheSmallerButtonFont) {
  for (int language : {kRussian, kEnglish}) {
    fake_.current.languageType = language;
    ASSERT_NE(Open(), nullptr);
    for (const char* name : {"btn_confirm", "btn_cancel"}) {
      auto* button = form_->Find<kit::ui::Button>(name);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->font() == "system_button_bold_18", language == kRussian) << name;
    }
    // Each pass closes and drains so the next language opens a fresh form.
    form_->Cancel();
    Drain();
  }
}

// The highlighted page is the last one whose top is at or above the scroll position, so one pixel
// short of page 1's top still gives page 0.
TEST_F(SettingsTest, ScrollingHighlightsThePageAtTheTopAndALabelScrollsToItsPage) {
  ASSERT_NE(Open(), nullptr);
  auto* pages = form_->Find<kit::ui::ListBox>("setting_pages");
  auto* labels = form_->Find<kit::ui::ListBox>("setting_btns");
  auto label = [&](int i) { return dynamic_cast<SettingComponents::TabLabel*>(labels->GetItemAt(i)); };
  // Page 2 can only be highlighted if the list can scroll at least to its top.
  ASSERT_GE(pages->scrollRange(), pages->ItemTopOffset(2)) << "the last page can reach the top";

  pages->SetScrollPos(pages->ItemTopOffset(1) - 1);
  EXPECT_EQ(form_->highlightedPage(), 0);
  pages->SetScrollPos(pages->ItemTopOffset(1));
  EXPECT_EQ(form_->highlightedPage(), 1);
  EXPECT_FALSE(label(1)->tabName()->enabled());
  EXPECT_TRUE(label(0)->tabName()->enabled());
  // Two wheel notches of -120 are expected to keep page 1 highlighted from its top.
  ASSERT_TRUE(input_->Wheel("setting_pages", -120));
  ASSERT_TRUE(input_->Wheel("setting_pages", -120));
  EXPECT_EQ(form_->highlightedPage(), 1);
  pages->SetScrollPos(pages->scrollRange());
  EXPECT_EQ(form_->highlightedPage(), 2);

  // A label click scrolls with animation; the passing pages do not steal the highlight.
  std::vector<int> seen;
  // Records the highlight at every scroll event, to prove that a label's animated scroll raises
  // none.
  pages->AttachEvent(kit::ui::EventType::kScrollChange, [&](const kit::ui::EventArgs&) {
    seen.push_back(form_->highlightedPage());
    return true;
  });
  // Clicking label "0" highlights its page at once while the scroll animates from page 2 back to
  // 0.
  ASSERT_TRUE(input_->Click("0"));
  EXPECT_TRUE(pages->scrollAnimating());
  EXPECT_EQ(form_->highlightedPage(), 0);
  ASSERT_TRUE(RunUntil([&] { return !pages->scrollAnimating(); }));
  EXPECT_EQ(pages->scrollPos(), 0);
  EXPECT_EQ(form_->highlightedPage(), 0);
  EXPECT_TRUE(seen.empty()) << "scroll events are suppressed while a label scrolls";
  EXPECT_FALSE(label(0)->tabName()->enabled());
  EXPECT_TRUE(label(2)->tabName()->enabled());

  // Clicking label "1" ends with page 1's top exactly at the scroll position.
  ASSERT_TRUE(input_->Click("1"));
  ASSERT_TRUE(RunUntil([&] { return !pages->scrollAnimating(); }));
  EXPECT_EQ(pages->scrollPos(), pages->ItemTopOffset(1));
  EXPECT_EQ(form_->highlightedPage(), 1);
}

TEST_F(SettingsTest, ScrollingClosesTheLanguageDropDown) {
  ASSERT_NE(Open(), nullptr);
  auto* combo = form_->Find<kit::ui::Combo>("combo_set_language");
  ASSERT_TRUE(input_->Click("combo_set_language"));
  ASSERT_TRUE(combo->IsDropDownOpen());
  // Any change of the page list's scroll position closes an open language drop-down.
  form_->Find<kit::ui::ListBox>("setting_pages")->SetScrollPos(40);
  EXPECT_FALSE(combo->IsDropDownOpen());
}

// The host's busy flags for one case, with the expected state of the find button and of the other
// three buttons.
struct BusyCase {
  bool busy;
  bool gameChainChecking;
  bool findEnabled;
  bool othersEnabled;
};

class BusyButtonsTest : public SettingsTest, public ::testing::WithParamInterface<BusyCase> {};

// After the flags clear, `RefreshPages` must enable every button again without reopening the
// window.
TEST_P(BusyButtonsTest, ButtonsFollowTheChainsAndRefreshOn2126) {
  const BusyCase& c = GetParam();
  fake_.busy = c.busy;
  fake_.gameChainChecking = c.gameChainChecking;
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Enabled("btn_find_game"), c.findEnabled);
  for (const char* name : {"btn_repair_game", "btn_launcher_update", "btn_game_update"}) {
    EXPECT_EQ(Enabled(name), c.othersEnabled) << name;
  }
  fake_.busy = false;
  fake_.gameChainChecking = false;
  form_->RefreshPages();
  for (const char* name : {"btn_find_game", "btn_repair_game", "btn_launcher_update", "btn_game_update"}) {
    EXPECT_TRUE(Enabled(name)) << name;
  }
}

// A launcher check alone leaves only the find button usable; a game chain disables all four.
INSTANTIATE_TEST_SUITE_P(Chains, BusyButtonsTest,
                         ::testing::Values(BusyCase{false, false, true, true},   // resting
                                           BusyCase{true, false, true, false},   // launcher check
                                           BusyCase{true, true, false, false}));  // game chain

TEST_F(SettingsTest, FindRefusesAFolderWithoutTheGameAndKeepsOneWithIt) {
  ASSERT_NE(Open(), nullptr);
  auto* path = form_->Find<kit::ui::Label>("text_game_path");
  ASSERT_NE(path, nullptr);
  // The path label starts with `fake_.current.gamePath` from the fixture.
  EXPECT_EQ(path->text(), "/games/Zerathyn Game");

  // The first argument is 1 for an accepted pick; "/data/empty" is not in `gameFolders`, so the
  // pick is refused with a notice owned by the form.
  host_.QueueFolderAnswer(1, "/data/empty");
  ScrollIntoView("btn_find_game");
  ASSERT_TRUE(input_->Click("btn_find_game"));
  EXPECT_EQ(host_.lastPickerTitle(), "Select the game folder");
  Drain();
  ASSERT_EQ(fake_.notices.size(), 1u);
  EXPECT_EQ(fake_.notices[0].title, "STRING_ERROR_NOTICE");
  EXPECT_EQ(fake_.notices[0].content, "STRING_ERROR_INVALID_GAME_PATH");
  EXPECT_EQ(fake_.notices[0].button, "STRING_CONFIRM");
  EXPECT_EQ(fake_.notices[0].owner, form_);
  // The refused pick leaves the label, the folder and the click log unchanged.
  EXPECT_EQ(path->text(), "/games/Zerathyn Game");
  EXPECT_TRUE(fake_.changedFolders.empty());
  EXPECT_TRUE(fake_.clicks.empty());

  // An answer of 0 is a cancelled picker: no notice, no change.
  host_.QueueFolderAnswer(0, "");
  ASSERT_TRUE(input_->Click("btn_find_game"));
  Drain();
  EXPECT_EQ(fake_.notices.size(), 1u) << "a cancelled picker does nothing";

  fake_.gameFolders.insert("/data/Zerathyn");
  host_.QueueFolderAnswer(1, "/data/Zerathyn");
  ASSERT_TRUE(input_->Click("btn_find_game"));
  Drain();
  EXPECT_EQ(path->text(), "/data/Zerathyn");
  EXPECT_EQ(fake_.changedFolders, std::vector<std::string>{"/data/Zerathyn"});
  // An accepted folder updates the label, goes to the host at once, logs one click, and keeps the
  // window open.
  EXPECT_EQ(fake_.clicks, std::vector<std::string>{"setting_button/game_path"});
  EXPECT_FALSE(Closed());
  form_->Confirm();
  ASSERT_EQ(fake_.applied.size(), 1u);
  EXPECT_EQ(fake_.applied[0].gamePath, "/data/Zerathyn") << "a later confirm keeps the chosen folder";
}

// The picker's answer arrives during Drain, after Cancel has closed the form, and must not reach
// the host.
TEST_F(SettingsTest, APickerAnswerAfterTheWindowClosedIsDropped) {
  ASSERT_NE(Open(), nullptr);
  fake_.gameFolders.insert("/data/Zerathyn");
  host_.QueueFolderAnswer(1, "/data/Zerathyn");
  ScrollIntoView("btn_find_game");
  ASSERT_TRUE(input_->Click("btn_find_game"));
  form_->Cancel();
  Drain();
  EXPECT_TRUE(fake_.changedFolders.empty());
}

// Repair closes the window, drops the ticked checkbox unapplied, starts one repair and logs one
// click.
TEST_F(SettingsTest, RepairClosesTheWindowAndStartsTheChain) {
  ASSERT_NE(Open(), nullptr);
  ScrollIntoView("checkbox_start");
  ASSERT_TRUE(input_->Click("checkbox_start"));
  ScrollIntoView("btn_repair_game");
  ASSERT_TRUE(input_->Click("btn_repair_game"));
  EXPECT_TRUE(Closed());
  EXPECT_EQ(fake_.repairs, 1);
  EXPECT_TRUE(fake_.applied.empty()) << "unconfirmed changes are dropped";
  EXPECT_EQ(fake_.clicks, std::vector<std::string>{"setting_button/click_repair"});
  EXPECT_EQ(fake_.hideMainWindow, 0);
}

// When `ActivateRunningGame` reports a running game, both buttons close the window and hide the
// main window once instead of starting any check, repair or report.
TEST_F(SettingsTest, RepairOrGameUpdateWhileTheGameRunsShowsTheGameInstead) {
  for (const char* button : {"btn_repair_game", "btn_game_update"}) {
    SCOPED_TRACE(button);
    fake_.gameRunning = true;
    fake_.hideMainWindow = 0;
    ASSERT_NE(Open(), nullptr);
    ScrollIntoView(button);
    ASSERT_TRUE(input_->Click(button));
    EXPECT_TRUE(Closed());
    EXPECT_EQ(fake_.hideMainWindow, 1);
    EXPECT_EQ(fake_.repairs, 0);
    EXPECT_TRUE(fake_.gameChecks.empty());
    EXPECT_TRUE(fake_.clicks.empty());
    EXPECT_TRUE(fake_.details.empty());
    Drain();
  }
}

// Version labels prefix "Current version: " to the host's strings, and `RefreshPages` reloads the
// game version.
TEST_F(SettingsTest, VersionPageShowsVersionsAndStartsUpdates) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(form_->Find<kit::ui::Label>("label_launcher_version")->text(), "Current version: 1_0_7");
  EXPECT_EQ(form_->Find<kit::ui::Label>("label_game_version")->text(), "Current version: 2.3.4");
  fake_.game = "2.3.5";
  form_->RefreshPages();
  EXPECT_EQ(form_->Find<kit::ui::Label>("label_game_version")->text(), "Current version: 2.3.5");

  // The link buttons leave the window open; the update buttons close it.
  ScrollIntoView("btn_agreement");
  ASSERT_TRUE(input_->Click("btn_agreement"));
  ASSERT_TRUE(input_->Click("btn_privacy"));
  EXPECT_EQ(fake_.links, (std::vector<std::string>{"Service", "Privacy"}));
  EXPECT_FALSE(Closed());

  ScrollIntoView("btn_launcher_update");
  ASSERT_TRUE(input_->Click("btn_launcher_update"));
  EXPECT_TRUE(Closed());
  EXPECT_EQ(fake_.launcherChecks, 1);
  // The launcher update sends detail "21" and one attribution; the game update below adds "20" and
  // calls `CheckGame(false)`.
  EXPECT_EQ(fake_.details, std::vector<std::string>{"21"});
  EXPECT_EQ(fake_.attributions, std::vector<std::string>{"click_launch_update_launcher"});
  Drain();

  ASSERT_NE(Open(), nullptr);
  ScrollIntoView("btn_game_update");
  ASSERT_TRUE(input_->Click("btn_game_update"));
  EXPECT_TRUE(Closed());
  EXPECT_EQ(fake_.gameChecks, std::vector<bool>{false});
  EXPECT_EQ(fake_.details, (std::vector<std::string>{"21", "20"}));
  EXPECT_EQ(fake_.attributions.back(), "click_launch_update_game");
}

// The answer callback runs only on a later loop pass, when the form is already closed, and a
// confirm answers 1.
TEST_F(SettingsTest, AnswerIsPostedAfterTheClose) {
  std::vector<int> answers;
  form_ = SettingForm::Open(*owner_, fake_, [&](int answer) {
    EXPECT_TRUE(Closed());
    answers.push_back(answer);
  });
  ASSERT_NE(form_, nullptr);
  form_->Confirm();
  EXPECT_TRUE(answers.empty());
  Drain();
  EXPECT_EQ(answers, std::vector<int>{1});
}

}  // namespace
}  // namespace zrn::ui::test
