// The pre-download panel in the main window: the pages for the 2326 pages
// and codes, the answers to the game, pause and resume, the busy notice,
// the confirmation window, the hover popup and the texts.
#include "kit/ui/button.h"
#include "kit/ui/host_window.h"
#include "kit/ui/input_simulator.h"
#include "kit/ui/label.h"
#include "kit/ui/progress.h"
#include "kit/ui/tab_box.h"
#include "files/file_io.h"
#include "states/state_names.h"
#include "tests/ui/predownload/predownload_fixture.h"
#include "ui/msg_box.h"
#include "ui/pre_download_names.h"
#include "ui/predlc_form.h"
#include "ui/predlc_popup_form.h"
#include "ui/ui_names.h"

namespace zrn::ui::test {
namespace {

using MainComponents::TabPreDlcDownload;

// Ask delivers one of these to the main window and reads the reply from the game window as message
// number question + 1.
constexpr uint32_t kAskStatus = 2526;
constexpr uint32_t kAskBytes = 2528;
constexpr uint32_t kAskSpeed = 2530;

// Each test starts with the context, worker and main window running and the chain at rest.
class PanelTest : public PreDownloadUiTest {
 protected:
  void SetUp() override { Start(); }
  // The page and the code travel as the message's two parameters, in that order.
  void Show(int64_t page, int64_t code) { main_->Deliver(kMsgPreDownloadPage, page, code); }
  // Any content in this file makes the offer page treat the pre-download as unfinished, as the
  // continue test below shows.
  void MarkUnfinished() { home_.WriteFile("launcher/update/predownload/tmp_predownload_version_map.txt", "x"); }
  // Null if the page's control under kCtrlButton is not a Button.
  kit::ui::Button* ButtonOf(int page) const {
    return dynamic_cast<kit::ui::Button*>(Page(page)->FindControl(kCtrlButton));
  }
};

// Status answers per row are: 1 on the offer page, 3 while checking or downloading, 2 when paused,
// 4 when finished, and 0 for page 0.
TEST_F(PanelTest, PagesFollowTheStateMessagesAndTellTheGameTheirStatus) {
  const struct {
    int64_t page, code;
    int selected;
    const char* buttonClass;  // "" for pages without a button
    const char* label;        // the label checked
    const char* text;
    int64_t status;
  } cases[] = {
      {1, 0, 1, "btn_download_predlc", "text_info", "Download", 1},
      {2, 0, 2, "btn_pause_predlc", "text_title", "Check Resources", 3},
      {2, 1, 2, "btn_pause_predlc", "text_title", "Downloading", 3},
      {2, -1, 2, "btn_continue_predlc", "text_title", "Paused", 2},
      {9, 1, 2, "btn_pause_predlc", "text_title", "Downloading", 3},  // not a page: the code alone
      {3, 0, 3, "", "text_info", "Completed", 4},
      {0, 0, 0, "", nullptr, nullptr, 0},
  };
  // Rows run in order on one panel, so each row starts from what the previous one left; the (9,1)
  // row relies on the download page still being selected after the paused row.
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.page) + "," + std::to_string(c.code);
    Show(c.page, c.code);
    ASSERT_EQ(Selected(), c.selected) << name;
    if (*c.buttonClass != '\0') {
      EXPECT_EQ(Page(c.selected)->buttonClass(), c.buttonClass) << name;
    }
    if (c.label != nullptr) {
      EXPECT_EQ(TextOf(c.selected, c.label), c.text) << name;
    }
    // The status reply always carries 0 in its first parameter.
    EXPECT_EQ(Ask(kAskStatus), (std::array<int64_t, 2>{0, c.status})) << name;
  }
  // Offer and finished pages carry the panel's title.
  EXPECT_EQ(TextOf(1, "text_title"), "Pre-Download");
  EXPECT_EQ(TextOf(3, "text_title"), "Pre-Download");
}

// ShowSpeed takes seconds left, then bytes per second; 3725 s is 1 h 2 min 5 s.
TEST_F(PanelTest, ACheckDuringThePreDownloadShowsPausedAndClearsTimeAndSpeed) {
  Show(2, 1);
  TabPreDlcDownload* page = DownloadPage();
  page->ShowSpeed(3725, 2048);
  EXPECT_EQ(page->timeText(), "01:02:05");
  Show(2, -1);
  EXPECT_EQ(TextOf(2, "text_title"), "Paused");
  EXPECT_EQ(page->timeText(), "--:--:--");
  EXPECT_EQ(page->speedText(), "0KB/S");
  EXPECT_EQ(Ask(kAskStatus), (std::array<int64_t, 2>{0, 2}));
  EXPECT_EQ(Ask(kAskSpeed), (std::array<int64_t, 2>{0, 0}));
}

// ShowProgress takes the total, then the bytes done; the bytes reply echoes them in that order.
TEST_F(PanelTest, PauseAndResumeTellTheGameAndKeepTheButtonSize) {
  Show(2, 1);
  TabPreDlcDownload* page = DownloadPage();
  kit::ui::Button* button = ButtonOf(2);
  button->SetFixedWidth(40);  // a size of the page's own: classes must not change it
  page->ShowProgress(4096, 1024);
  page->ShowSpeed(65, 2048);
  EXPECT_EQ(Ask(kAskBytes), (std::array<int64_t, 2>{4096, 1024}));
  EXPECT_EQ(Ask(kAskSpeed), (std::array<int64_t, 2>{65, 2048}));

  // Pausing tells the game status 2 without being asked, sets the code to -1 and zeroes the speed
  // reply.
  page->ShowPaused(true);
  std::array<int64_t, 2> told{};
  ASSERT_TRUE(game_->Next(kMsgPreDownloadStatus, &told));
  EXPECT_EQ(told, (std::array<int64_t, 2>{0, 2}));
  EXPECT_EQ(page->buttonClass(), "btn_continue_predlc");
  EXPECT_EQ(TextOf(2, "text_title"), "Paused");
  EXPECT_EQ(page->code(), -1);
  EXPECT_EQ(Ask(kAskSpeed), (std::array<int64_t, 2>{0, 0}));
  EXPECT_EQ(Ask(kAskStatus), (std::array<int64_t, 2>{0, 2}));

  // Resuming tells the game status 3 and sets the code back to 1.
  page->ShowPaused(false);
  ASSERT_TRUE(game_->Next(kMsgPreDownloadStatus, &told));
  EXPECT_EQ(told, (std::array<int64_t, 2>{0, 3}));
  EXPECT_EQ(page->buttonClass(), "btn_pause_predlc");
  EXPECT_EQ(TextOf(2, "text_title"), "Downloading");
  EXPECT_EQ(page->code(), 1);
  EXPECT_TRUE(button->enabled());
  EXPECT_EQ(button->fixedWidth(), 40);
  EXPECT_EQ(button->fixedHeight(), 32);
}

// While no pre-download state holds the chain, a progress message leaves the total at 0 and the
// info label empty.
TEST_F(PanelTest, TransferMessagesReachThePanelOnlyWhileItsFilesDownload) {
  Show(2, 1);
  // No pre-download state: the messages are not the panel's.
  main_->Deliver(kMsgDownloadProgress, 1000, 500);
  EXPECT_EQ(DownloadPage()->total(), 0);
  EXPECT_EQ(TextOf(2, "text_info"), "");
  // Questions about bytes away from the download page get nothing.
  DownloadPage()->ShowProgress(1000, 500);
  // After switching to the offer page, the bytes and speed questions answer zeros, even though
  // progress was set just before.
  Show(1, 0);
  EXPECT_EQ(Ask(kAskBytes), (std::array<int64_t, 2>{0, 0}));
  EXPECT_EQ(Ask(kAskSpeed), (std::array<int64_t, 2>{0, 0}));
}

// 536870912 of 1073741824 is half, so the percent reads 50% and the bar sits at 50.
TEST_F(PanelTest, ProgressShowsSizesPercentAndBarAndIgnoresMoreDoneThanTotal) {
  Show(2, 1);
  TabPreDlcDownload* page = DownloadPage();
  auto* bar = dynamic_cast<kit::ui::Progress*>(page->FindControl(kCtrlProgress));
  page->ShowProgress(1073741824, 536870912);
  EXPECT_EQ(page->sizeText(), "(512.00M/ 1.00G)");
  EXPECT_EQ(TextOf(2, "text_info"), "50%");
  EXPECT_DOUBLE_EQ(bar->value(), 50.0);
  // 11 done out of 10 is refused whole: the total stays at the earlier value and the percent stays
  // at 50%.
  page->ShowProgress(10, 11);
  EXPECT_EQ(page->total(), 1073741824);
  EXPECT_EQ(TextOf(2, "text_info"), "50%");
  page->ShowProgress(0, 0);  // nothing to fetch: a full bar
  EXPECT_DOUBLE_EQ(bar->value(), 100.0);
}

// 1000 of 3000 is truncated to 33; after the reload message the texts are rebuilt in the new
// language.
TEST_F(PanelTest, PercentPutsTheSignFirstInTurkishAfterALanguageSwitch) {
  Show(2, 1);
  DownloadPage()->ShowProgress(3000, 1000);
  EXPECT_EQ(TextOf(2, "text_info"), "33%");
  ASSERT_TRUE(resources_->SwitchLanguage("tr"));
  main_->Deliver(kMsgConfigReloaded, 0, 0);
  EXPECT_EQ(TextOf(2, "text_info"), "%33");
  EXPECT_EQ(TextOf(2, "text_title"), global_->GetText("STRING_PREDLC_DOWNLOAD")) << "the title keeps its state";
  // This guards that the Turkish title really differs, so the previous check proves the state was
  // kept rather than falling back to English.
  EXPECT_NE(global_->GetText("STRING_PREDLC_DOWNLOAD"), "Downloading");
}

// PercentText truncates, so 2 of 3 gives 66, not 67, and 0 done gives 0%.
TEST(PreDlcTexts, PercentText) {
  const struct {
    int64_t total, done;
    bool signFirst;
    const char* text;
  } cases[] = {
      {1000, 500, false, "50%"}, {1000, 500, true, "%50"}, {3, 2, false, "66%"},
      {1000, 1000, true, "%100"}, {7, 0, false, "0%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TabPreDlcDownload::PercentText(c.total, c.done, c.signFirst), c.text) << c.total << "/" << c.done;
  }
}

// 1000000000 / 1048576 is 953.674, shown as 953.67; -1 becomes 4294967295 once cast, just under 4
// GiB.
TEST(PreDlcTexts, SpeedTextTakesTheUnitByTheSizeAndTheSpeedAsUnsigned) {
  const struct {
    int64_t speed;  // as 2128 carries it
    const char* text;
  } cases[] = {
      {0, " 0.00KB/S"},
      {2048, " 2.00KB/S"},
      {1048575, "1024.00KB/S"},
      {1048576, " 1.00M/S"},
      {1000000000, "953.67M/S"},
      {1073741823, " 1.00G/S"},  // single precision rounds it to 2^30
      {1073741824, " 1.00G/S"},
      {-1, " 4.00G/S"},  // a negative speed read as unsigned
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TabPreDlcDownload::SpeedText(static_cast<uint32_t>(c.speed)), c.text) << c.speed;
  }
}

TEST_F(PanelTest, TimeTextIsNotCappedAtADay) {
  Show(2, 1);
  // 360061 s is 100 h, 1 min and 1 s.
  DownloadPage()->ShowSpeed(360000 + 61, 1);
  EXPECT_EQ(DownloadPage()->timeText(), "100:01:01");
}

// Each tick adds a dot up to three and the fourth tick clears them; the checking title animates as
// well, while the paused title does not.
TEST_F(PanelTest, TitleDotsAnimateOnlyWhileRunning) {
  Show(2, 1);
  std::vector<std::string> titles;
  for (int i = 0; i < 4; ++i) {
    main_->Deliver(kMsgUiTick, 0, 0);
    titles.push_back(TextOf(2, "text_title"));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Downloading.", "Downloading..", "Downloading...", "Downloading"}));
  Show(2, 0);
  main_->Deliver(kMsgUiTick, 0, 0);
  EXPECT_EQ(TextOf(2, "text_title"), "Check Resources.");
  Show(2, -1);
  main_->Deliver(kMsgUiTick, 0, 0);
  EXPECT_EQ(TextOf(2, "text_title"), "Paused");
}

// For every busy chain type, both the offer and the download buttons bring up the notice instead
// of the confirmation window, and no pre-download ever starts.
TEST_F(PanelTest, BusyChainsGetTheNoticeInsteadOfAStart) {
  for (int32_t type : {states::kTypePrepare, states::kTypeRequestRemote, states::kTypeCheckVersion,
                       states::kTypeRequestPatch, states::kTypeDownloadFiles, states::kTypeApplyUpdate}) {
    Hold(type);
    Show(1, 0);
    ClickIn(1, kCtrlButton);
    // The box appears only after the UI loop runs, so the loop is pumped until it shows.
    ASSERT_TRUE(RunUntil([this] { return Top(kMsgBoxClass) != nullptr; })) << type;
    auto* box = dynamic_cast<MsgBox*>(Top(kMsgBoxClass));
    EXPECT_EQ(box->Find<kit::ui::Label>("content")->DisplayText(),
              "Pre-downloading will start once other downloads are complete.")
        << type;
    EXPECT_EQ(Top(kPreDlcFormClass), nullptr) << type;
    // Refusing leaves the offer button enabled for a later try.
    EXPECT_TRUE(ButtonOf(1)->enabled()) << type;
    box->Close(0);
    // The download page's button refuses too, and the page reports a pause.
    Show(2, 1);
    EXPECT_EQ(TextOf(2, "text_title"), "Paused") << type;
    ClickIn(2, kCtrlButton);
    ASSERT_TRUE(RunUntil([this] { return Top(kMsgBoxClass) != nullptr; })) << type;
    Top(kMsgBoxClass)->Close(0);
    // The download page keeps reporting paused after its refused click.
    EXPECT_EQ(Ask(kAskStatus), (std::array<int64_t, 2>{0, 2})) << type;
  }
  EXPECT_FALSE(context_->chainSnapshot().preDownloading);
}

// The info hint opens the same modal window as the button; Escape and Cancel both close it without
// starting anything and re-enable the offer button.
TEST_F(PanelTest, ConfirmationWindowShowsTheSpacesAndCancelStartsNothing) {
  Show(1, 0);
  // The hint's text starts like the button.
  ClickIn(1, kCtrlInfo);
  auto* form = dynamic_cast<PreDlcForm*>(Top(kPreDlcFormClass));
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(main_->IsEnabled()) << "modal over the main window";
  // Here the size reads " 0.00KB", while the free space still shows some text.
  EXPECT_EQ(form->Find<kit::ui::Label>(kCtrlSizeValue)->DisplayText(), " 0.00KB");
  EXPECT_NE(form->Find<kit::ui::Label>(kCtrlSpaceValue)->DisplayText(), "");
  EXPECT_EQ(form->Find<kit::ui::Label>(kCtrlSizeTitle)->DisplayText(), "Required disk space:");
  kit::ui::InputSimulator(*form).Press(kit::ui::Key::kEscape);
  Drain();
  EXPECT_EQ(Top(kPreDlcFormClass), nullptr);
  EXPECT_TRUE(main_->IsEnabled());
  EXPECT_TRUE(ButtonOf(1)->enabled());
  EXPECT_FALSE(context_->chainSnapshot().preDownloading);

  ClickIn(1, kCtrlButton);
  form = dynamic_cast<PreDlcForm*>(Top(kPreDlcFormClass));
  ASSERT_NE(form, nullptr);
  kit::ui::InputSimulator(*form).Click(kCtrlCancel);
  Drain();
  EXPECT_EQ(Top(kPreDlcFormClass), nullptr);
  EXPECT_TRUE(ButtonOf(1)->enabled());
}

// Return confirms; the offer button stays disabled while the pre-download runs.
TEST_F(PanelTest, ConfirmStartsThePreDownload) {
  Show(1, 0);
  ClickIn(1, kCtrlButton);
  auto* form = dynamic_cast<PreDlcForm*>(Top(kPreDlcFormClass));
  ASSERT_NE(form, nullptr);
  kit::ui::InputSimulator(*form).Press(kit::ui::Key::kReturn);
  Drain();
  EXPECT_FALSE(ButtonOf(1)->enabled());
  // The state starts (its entry shows the download page); with no gate it fails with an error box.
  ASSERT_TRUE(RunUntil([this] { return Top(kMsgBoxClass) != nullptr; }));
  // After the failure the selection ends on page 0.
  EXPECT_EQ(Selected(), 0);
}

// With the unfinished marker, the offer page shows continue, and a click starts the pre-download
// directly.
TEST_F(PanelTest, AnUnfinishedPreDownloadContinuesWithoutTheConfirmationWindow) {
  MarkUnfinished();
  Show(1, 0);
  EXPECT_EQ(Page(1)->buttonClass(), "btn_continue_predlc");
  EXPECT_EQ(TextOf(1, "text_info"), "Continue");
  ClickIn(1, kCtrlButton);
  EXPECT_EQ(Top(kPreDlcFormClass), nullptr);
  EXPECT_FALSE(ButtonOf(1)->enabled());
  ASSERT_TRUE(RunUntil([this] { return Top(kMsgBoxClass) != nullptr; })) << "the pre-download ran (and failed)";
}

// The popup shows done over total, so 1024 of 2048 reads "( 1.00KB/ 2.00KB)"; 61 s reads 00:01:01.
TEST_F(PanelTest, PopupOpensOverTheHintAboveThePanelAndClosesOnLeaving) {
  Show(2, 1);
  TabPreDlcDownload* page = DownloadPage();
  page->ShowProgress(2048, 1024);
  page->ShowSpeed(61, 4096);
  main_->EnsureLayout();
  kit::ui::Control* hint = page->FindControl(kCtrlHint);
  main_->DispatchMouseMove(hint->pos().center());
  auto* popup = dynamic_cast<PreDlcPopupForm*>(Top(kPreDlcPopupClass));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->Find<kit::ui::Label>(kCtrlDlcSize)->DisplayText(), "( 1.00KB/ 2.00KB)");
  EXPECT_EQ(popup->Find<kit::ui::Label>(kCtrlDlcTime)->DisplayText(), "00:01:01");
  EXPECT_EQ(popup->Find<kit::ui::Label>(kCtrlDlcSpeed)->DisplayText(), " 4.00KB/S");
  EXPECT_EQ(popup->Find<kit::ui::Label>("text_dlc_speed_title")->DisplayText(), "Download speed");
  const kit::ui::Rect mainRect = main_->host()->ScreenRect();
  const kit::ui::Rect popupRect = popup->host()->ScreenRect();
  // On screen, the popup's right edge is 5 px inside the main window's right edge, and its bottom
  // is 5 px above the tab box's top.
  EXPECT_EQ(popupRect.right, mainRect.right - 5);
  EXPECT_EQ(popupRect.bottom, mainRect.top + main_->FindControl("tab_predlc")->pos().top - 5);
  // New numbers reach the open popup.
  page->ShowSpeed(1, 2048);
  EXPECT_EQ(popup->Find<kit::ui::Label>(kCtrlDlcSpeed)->DisplayText(), " 2.00KB/S");
  // Any point away from the hint closes the popup.
  main_->DispatchMouseMove({5, 400});
  EXPECT_EQ(Top(kPreDlcPopupClass), nullptr);

  // Open again; the tick closes it once another page shows.
  main_->DispatchMouseMove(hint->pos().center());
  ASSERT_NE(Top(kPreDlcPopupClass), nullptr);
  Show(3, 0);
  main_->Deliver(kMsgUiTick, 0, 0);
  EXPECT_EQ(Top(kPreDlcPopupClass), nullptr);
}

// A hover over the hint's position opens nothing while the main window is hidden.
TEST_F(PanelTest, NoPopupWhileTheMainWindowIsHidden) {
  Show(2, 1);
  main_->EnsureLayout();
  const kit::ui::Point over = DownloadPage()->FindControl(kCtrlHint)->pos().center();
  main_->Hide();
  main_->DispatchMouseMove(over);
  EXPECT_EQ(Top(kPreDlcPopupClass), nullptr);
}

// In Russian both buttons use the bold 24 font; in Arabic each box puts the value before its
// title, and the buttons use another font.
TEST_F(PanelTest, ConfirmationWindowFollowsRussianAndArabic) {
  ASSERT_TRUE(resources_->SwitchLanguage("ru"));
  PreDlcForm* form = PreDlcForm::Show(*global_, *context_, main_, {});
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Find<kit::ui::Button>(kCtrlConfirm)->font(), "system_button_bold_24");
  EXPECT_EQ(form->Find<kit::ui::Button>(kCtrlCancel)->font(), "system_button_bold_24");
  form->Close(0);
  Drain();

  ASSERT_TRUE(resources_->SwitchLanguage("ar"));
  form = PreDlcForm::Show(*global_, *context_, main_, {});
  ASSERT_NE(form, nullptr);
  auto* sizes = form->Find<kit::ui::Box>(kCtrlSizeBox);
  auto* spaces = form->Find<kit::ui::Box>(kCtrlSpaceBox);
  EXPECT_EQ(sizes->GetItemAt(0)->name(), kCtrlSizeValue);
  EXPECT_EQ(sizes->GetItemAt(1)->name(), kCtrlSizeTitle);
  EXPECT_EQ(spaces->GetItemAt(0)->name(), kCtrlSpaceValue);
  EXPECT_EQ(form->Find<kit::ui::Label>(kCtrlSizeTitle)->DisplayText(), global_->GetText("STRING_PREDLC_WND_SIZE"));
  EXPECT_EQ(form->Find<kit::ui::Label>(kCtrlSizeValue)->DisplayText(), " 0.00KB");
  EXPECT_NE(form->Find<kit::ui::Button>(kCtrlConfirm)->font(), "system_button_bold_24");
  form->Close(0);
}

// Closing the main window closes the open popup and leaves the tab box with no pages.
TEST_F(PanelTest, ClosingTheMainWindowReleasesThePages) {
  Show(2, 1);
  main_->EnsureLayout();
  main_->DispatchMouseMove(DownloadPage()->FindControl(kCtrlHint)->pos().center());
  ASSERT_NE(Top(kPreDlcPopupClass), nullptr);
  auto* tab = main_->Find<kit::ui::TabBox>("tab_predlc");
  main_->Close(0);
  EXPECT_EQ(Top(kPreDlcPopupClass), nullptr);
  EXPECT_EQ(tab->count(), 0u);
}

}  // namespace
}  // namespace zrn::ui::test
