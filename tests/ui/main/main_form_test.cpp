// The main window with the built skin, a real context and its worker: the
// game button for the resting chain, the close policy, hide and restore, the
// transfer messages, the tray, the community links and the notice that
// releases are taken unsigned.
#include "config/language_table.h"
#include "kit/ui/browser_control.h"
#include "kit/ui/headless_browser_view.h"
#include "kit/ui/headless_tray_icon.h"
#include "kit/ui/input_simulator.h"
#include "kit/ui/label.h"
#include "kit/ui/tab_box.h"
#include "kit/ui/ui_constants.h"
#include "kit/base/exit_flag.h"
#include "kit/ui/option.h"
#include "kit/ui/progress.h"
#include "files/file_io.h"
#include "files/json_util.h"
#include "files/path_util.h"
#include "platform/named_lock.h"
#include "platform/window.h"
#include "states/game_process.h"
#include "states/state_names.h"
#include "tests/ui/main/main_fixture.h"
#include "ui/msg_box.h"
#include "ui/options_box.h"
#include "ui/tab_asset_download.h"
#include "transfer/service_addresses.h"
#include "ui/ui_names.h"

namespace zrn::ui::test {
namespace {

using kit::ui::InputSimulator;

class MainFormTest : public MainUiTest {
 protected:
  void Start(bool firstRun = false) {
    StartContext(firstRun);
    StartWorker();
    OpenMain();
    ASSERT_TRUE(WaitForRest());
    main_->Deliver(kMsgRefreshMainWindow, 0, 0);
  }
  kit::ui::HeadlessTrayIcon* Tray() const { return dynamic_cast<kit::ui::HeadlessTrayIcon*>(main_->tray()); }
  kit::ui::Button* GameButton() const { return main_->Find<kit::ui::Button>("btn_game"); }
  int Page() const { return main_->Find<kit::ui::TabBox>("tab_assets")->GetCurSel(); }
};

TEST_F(MainFormTest, GameButtonFollowsTheInstallationAtRest) {
  const struct {
    const char* name;
    std::vector<const char*> files;
    const char* textId;
    int page;
  } cases[] = {
      {"not installed", {}, "STRING_GET_GAME", kPageSetup},
      {"installed", {"ZERATHYN.exe"}, "STRING_START_GAME", kPageNone},
      {"unfinished", {"tmp_version_map.txt"}, "STRING_DOWNLOAD_CONTINUE", kPageNone},
  };
  Start();
  for (const auto& c : cases) {
    DeleteFolderTree(Launcher("Zerathyn Game"));
    for (const char* file : c.files) home_.WriteFile(std::string("launcher/Zerathyn Game/") + file, "x");
    main_->Deliver(kMsgGameUpdateAvailable, 0, 0);
    EXPECT_EQ(GameButton()->textId(), c.textId) << c.name;
    EXPECT_TRUE(GameButton()->enabled()) << c.name;
    EXPECT_EQ(Page(), c.page) << c.name;
  }
  // The install page shows where the game goes.
  DeleteFolderTree(Launcher("Zerathyn Game"));
  main_->Deliver(kMsgGameUpdateAvailable, 0, 0);
  EXPECT_EQ(main_->Find<kit::ui::Label>("text_set_path")->DisplayText(), Launcher("Zerathyn Game"));
}

TEST_F(MainFormTest, ClickingGetGameStartsAGameChainAndMakesTheFolder) {
  Start();
  ASSERT_EQ(GameButton()->textId(), "STRING_GET_GAME");
  ASSERT_TRUE(InputSimulator(*main_).Click("btn_game"));
  // The game chain runs (and fails without servers); the folder was made first.
  EXPECT_TRUE(IsDirectory(Launcher("Zerathyn Game")));
  EXPECT_TRUE(RunUntil([this] {
    ChainSnapshot chain = context_->chainSnapshot();
    return chain.mode == states::kGameMode && chain.type != states::kTypeEnterGame;
  }));
}

// Another program asks for a start while the game runs (the launcher rests
// hidden, the player clicks the game's own shortcut): the game comes
// forward, no chain checks the files under it and no second copy starts.
TEST_F(MainFormTest, AStartRequestWhileTheGameRunsBringsTheGameForward) {
  Start();
  Tray()->SetAvailable(true);
  platform::NamedLock gameLock;
  ASSERT_EQ(gameLock.Acquire(states::kGameInstanceLock), platform::NamedLock::Result::kAcquired);
  platform::Window game;
  ASSERT_TRUE(game.Register(states::kGameWindowClass));
  main_->Deliver(kMsgShowLauncher, 1, 1);
  std::vector<uint32_t> received;
  ASSERT_TRUE(RunUntil([&] {
    game.DispatchPending([&](uint32_t message, int64_t, int64_t) {
      received.push_back(message);
      return int64_t{0};
    });
    return !received.empty();
  }));
  EXPECT_EQ(received, std::vector<uint32_t>{kMsgActivateWindow});
  EXPECT_TRUE(RunUntil([this] { return !main_->IsVisible(); }));
  EXPECT_FALSE(context_->chainSnapshot().Busy());
  EXPECT_EQ(context_->chainSnapshot().type, states::kTypeEnterGame);
}

TEST_F(MainFormTest, CloseHidesWithCloseToHideAndExitsWithout) {
  WriteSettings(true);
  Start();
  Tray()->SetAvailable(true);
  InputSimulator(*main_).Click("btn_close");
  EXPECT_FALSE(main_->IsVisible());
  EXPECT_EQ(visibility_.back(), false);
  EXPECT_EQ(closed_, 0);
  // 2026 from a second start restores it.
  main_->Deliver(kMsgShowLauncher, 0, 0);
  EXPECT_TRUE(main_->IsVisible());
  EXPECT_EQ(visibility_.back(), true);
  EXPECT_EQ(main_->Find<kit::ui::Button>("btn_close")->state(), kit::ui::ControlState::kNormal);

  UserSettings settings = context_->settings();
  settings.closeToHide = false;
  context_->SetSettings(settings);
  SetExitRequested(false);
  main_->SendSysCommand(kit::ui::kSysCommandClose);
  EXPECT_EQ(closed_, 1);
  EXPECT_TRUE(ExitRequested());
  EXPECT_EQ(context_->mainWindow(), 0);
  SetExitRequested(false);
}

TEST_F(MainFormTest, FirstRunAsksOnceAndExitSavesCloseToHideOff) {
  Start(true);
  ASSERT_TRUE(context_->firstRun());
  InputSimulator(*main_).Click("btn_close");
  auto* box = dynamic_cast<OptionsBox*>(Top("OptionsBox"));
  ASSERT_NE(box, nullptr);
  // Dismissed: nothing happens, and the question is not asked again.
  InputSimulator(*box).Click("btn_close");
  Drain();
  EXPECT_TRUE(main_->IsVisible());
  EXPECT_EQ(closed_, 0);
  InputSimulator(*main_).Click("btn_close");
  EXPECT_EQ(Top("OptionsBox"), nullptr);
  EXPECT_EQ(closed_, 1);
  SetExitRequested(false);
}

TEST_F(MainFormTest, FirstRunExitChoiceIsSavedAndExits) {
  Start(true);
  InputSimulator(*main_).Click("btn_close");
  auto* box = dynamic_cast<OptionsBox*>(Top("OptionsBox"));
  ASSERT_NE(box, nullptr);
  dynamic_cast<kit::ui::Option*>(box->Find<kit::ui::Box>("option_vlist")->GetItemAt(1))->Activate();
  InputSimulator(*box).Click("btn_ok");
  EXPECT_TRUE(RunUntil([this] { return closed_ == 1; }));
  EXPECT_FALSE(context_->settings().closeToHide);
  std::string saved;
  ASSERT_TRUE(ReadWholeFile(Launcher("save/EnvConfig.json"), &saved));
  EXPECT_NE(saved.find("\"closeToHide\" : false"), std::string::npos) << saved;
  SetExitRequested(false);
}

TEST_F(MainFormTest, TransferMessagesReachTheDownloadPageOnlyWhenItIsCurrent) {
  Start();
  auto* tab = main_->Find<kit::ui::TabBox>("tab_assets");
  auto* page = dynamic_cast<TabAssetDownload*>(tab->GetItemAt(kPageDownload));
  ASSERT_NE(page, nullptr);
  auto* info = dynamic_cast<kit::ui::Label*>(page->FindControl("text_download_info"));
  main_->Deliver(kMsgDownloadProgress, 1073741824, 536870912);
  EXPECT_EQ(info->DisplayText(), "");  // page 1 is current
  tab->SelectItem(kPageDownload);
  main_->Deliver(kMsgDownloadProgress, 1073741824, 536870912);
  EXPECT_EQ(info->DisplayText(), "Downloading game resources: 50.00% (512.00M/ 1.00G)");
  main_->Deliver(kMsgDownloadProgress, 10, 11);  // more done than the total: ignored
  EXPECT_EQ(info->DisplayText(), "Downloading game resources: 50.00% (512.00M/ 1.00G)");
  main_->Deliver(kMsgDownloadSpeed, 3725, 2048);
  EXPECT_EQ(dynamic_cast<kit::ui::Label*>(page->FindControl("text_download_speed"))->DisplayText(),
            "Download speed:  2.00KB/S");
  EXPECT_EQ(dynamic_cast<kit::ui::Label*>(page->FindControl("text_download_time"))->DisplayText(),
            "Time remaining: 01:02:05");
  auto* progress = dynamic_cast<kit::ui::Progress*>(page->FindControl("progress"));
  main_->Deliver(kMsgDownloadProgress, 0, 0);
  EXPECT_EQ(progress->value(), 100);

  // Pause: the continue look, the zero speed and the paused game button text.
  auto* control = dynamic_cast<kit::ui::Button*>(page->FindControl("btn_download_ctrl"));
  const int width = control->fixedWidth();
  GameButton()->SetTextId("STRING_START_GAME");
  main_->Deliver(kMsgDownloadPaused, 0, 1);
  EXPECT_EQ(control->DisplayText(), ">");
  EXPECT_EQ(control->fixedWidth(), width);
  EXPECT_EQ(dynamic_cast<kit::ui::Label*>(page->FindControl("text_download_speed"))->DisplayText(),
            "Download speed: 0.00KB/S");
  EXPECT_EQ(GameButton()->textId(), "STRING_DLC_PAUSED");
  main_->Deliver(kMsgDownloadPaused, 0, 0);
  EXPECT_EQ(control->DisplayText(), "||");
  EXPECT_EQ(GameButton()->textId(), "STRING_START_GAME");
}

TEST_F(MainFormTest, TurkishWritesThePercentSignFirst) {
  home_.WriteFile("launcher/save/EnvConfig.json", "{\"languageType\": 10, \"gamePath\": \"" +
                                                      Launcher("Zerathyn Game") + "\"}");
  Start();
  auto* tab = main_->Find<kit::ui::TabBox>("tab_assets");
  tab->SelectItem(kPageDownload);
  main_->Deliver(kMsgDownloadProgress, 4, 1);
  auto* info = dynamic_cast<kit::ui::Label*>(tab->GetItemAt(kPageDownload)->FindControl("text_download_info"));
  EXPECT_NE(info->DisplayText().find("%25.00 ( 0.00KB/ 0.00KB)"), std::string::npos) << info->DisplayText();
}

// A tray host comes and goes while the launcher runs: with one, closing
// (and the game's start, 2027) hides to the tray; without one the window is
// minimised, never hidden where nothing could bring it back.
TEST_F(MainFormTest, ClosingToTheTrayFollowsTheTrayHost) {
  WriteSettings(true);
  Start();
  ASSERT_NE(Tray(), nullptr);
  const struct {
    bool host;
    uint32_t how;  // 0: the close button; else the message
  } cases[] = {{false, 0}, {true, 0}, {false, kMsgHideMainWindow}, {true, kMsgHideMainWindow}, {false, 0}};
  for (const auto& c : cases) {
    Tray()->SetAvailable(c.host);
    if (c.how == 0) InputSimulator(*main_).Click("btn_close");
    else main_->Deliver(c.how, 0, 0);
    const std::string what = std::string(c.host ? "host" : "no host") + (c.how == 0 ? ", close" : ", 2027");
    EXPECT_EQ(closed_, 0) << what;
    EXPECT_EQ(main_->IsVisible(), !c.host) << what;
    EXPECT_EQ(main_->IsMinimized(), !c.host) << what;
    main_->Deliver(kMsgShowLauncher, 0, 0);
    ASSERT_TRUE(main_->IsVisible() && !main_->IsMinimized()) << what;
  }
}

// The tray that holds the hidden window goes away (the panel restarts, its
// tray is turned off): the window comes back minimised, where the taskbar
// finds it; a tray that comes back leaves it there.
TEST_F(MainFormTest, AWindowHiddenInATrayThatGoesComesBackMinimised) {
  WriteSettings(true);
  Start();
  ASSERT_NE(Tray(), nullptr);
  Tray()->SetAvailable(true);
  main_->Deliver(kMsgHideMainWindow, 0, 0);
  ASSERT_FALSE(main_->IsVisible());
  Tray()->SetAvailable(false);
  EXPECT_TRUE(main_->IsVisible());
  EXPECT_TRUE(main_->IsMinimized());
  ASSERT_FALSE(visibility_.empty());
  EXPECT_TRUE(visibility_.back());
  Tray()->SetAvailable(true);
  EXPECT_TRUE(main_->IsVisible() && main_->IsMinimized());
  main_->Deliver(kMsgShowLauncher, 0, 0);
  EXPECT_TRUE(main_->IsVisible() && !main_->IsMinimized());
}

// The first close asks what closing should do; the tray is preselected
// only where a tray host shows it.
class FirstRunQuestionTest : public MainFormTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FirstRunQuestionTest, PreselectsTheTrayOnlyWithATrayHost) {
  const bool host = GetParam();
  Start(true);
  Tray()->SetAvailable(host);
  InputSimulator(*main_).Click("btn_close");
  auto* box = dynamic_cast<OptionsBox*>(Top("OptionsBox"));
  ASSERT_NE(box, nullptr);
  auto* options = box->Find<kit::ui::Box>("option_vlist");
  EXPECT_EQ(dynamic_cast<kit::ui::Option*>(options->GetItemAt(0))->IsSelected(), host);
  EXPECT_EQ(dynamic_cast<kit::ui::Option*>(options->GetItemAt(1))->IsSelected(), !host);
  InputSimulator(*box).Click("btn_close");
  Drain();
}

INSTANTIATE_TEST_SUITE_P(TrayHost, FirstRunQuestionTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WithHost" : "WithoutHost");
                         });

// A language confirmed in a modal window is applied when that window closes,
// even after the host reported the disabled main window active in between;
// the tray menu follows the language too.
TEST_F(MainFormTest, ConfirmedLanguageIsAppliedAfterFocusOnTheDisabledMainWindow) {
  Start();
  ASSERT_NE(Tray(), nullptr);
  ASSERT_EQ(Tray()->items().at(0).text, "Open Launcher");
  MsgBoxRequest request;
  request.title = TextSlot::Id(kTextNotice);
  request.content = TextSlot::Id(kTextCloseConfirm);
  request.yes = TextSlot::Id(kTextConfirm);
  MsgBox* box = MsgBox::Show(*global_, main_, std::move(request));
  ASSERT_NE(box, nullptr);
  UserSettings settings = context_->settings();
  settings.languageType = 15;
  settings.languageCode = "de";
  context_->SetSettings(settings);
  context_->SetLanguageChanged();
  main_->DispatchActivated();  // a click on the disabled main window
  box->Close(0);
  EXPECT_TRUE(RunUntil([this] { return Tray()->items().at(0).text == "Launcher öffnen"; }))
      << Tray()->items().at(0).text;
}

TEST_F(MainFormTest, TrayMenuOpensAndExits) {
  Start();
  auto* tray = Tray();
  ASSERT_NE(tray, nullptr);
  tray->SetAvailable(true);
  ASSERT_EQ(tray->items().size(), 2u);
  EXPECT_EQ(tray->items()[0].text, "Open Launcher");
  EXPECT_EQ(tray->items()[1].text, "Exit");
  main_->Deliver(kMsgHideMainWindow, 0, 0);
  EXPECT_FALSE(main_->IsVisible());
  EXPECT_TRUE(tray->Choose(kMsgShowLauncher));
  EXPECT_TRUE(main_->IsVisible());
  main_->Deliver(kMsgHideMainWindow, 0, 0);
  main_->Deliver(kMsgTray, 0, kTrayDoubleClick);
  EXPECT_TRUE(main_->IsVisible());
  EXPECT_TRUE(tray->Choose(kMsgExit));
  EXPECT_EQ(closed_, 1);
  SetExitRequested(false);
}

TEST_F(MainFormTest, CommunityButtonsOpenTheirLinksAndReportTheClick) {
  Start();
  auto* links = main_->Find<kit::ui::Box>("jump_links");
  ASSERT_NE(links, nullptr);
  ASSERT_GT(links->count(), 1u);
  kit::ui::Control* first = links->GetItemAt(0);
  EXPECT_EQ(first->dataId(), "Forum_facebook");
  first->Activate();
  EXPECT_EQ(opened_, std::vector<std::string>{"https://facebook.example.com/Zerathyn"});
  // Every image of the bar resolves in the skin.
  main_->EnsureLayout();
  EXPECT_GT(first->pos().width(), 0);
}

TEST_F(MainFormTest, WithoutTheBrowserEngineNoPageIsLoaded) {
  Start();
  EXPECT_EQ(main_->Find<kit::ui::BrowserControl>("webview"), nullptr);
  EXPECT_NE(main_->FindControl("webview"), nullptr);
}

// The activity page keeps to https, or plain http where the operator
// allows it, and its view is told the same for the page's own navigations.
struct ActivityPageCase {
  const char* name;
  const char* address;
  bool allowPlainHttp;
  bool loads;
};

class ActivityPageTest : public MainUiTest, public ::testing::WithParamInterface<ActivityPageCase> {};

TEST_P(ActivityPageTest, FollowsTheOperatorsPlainHttpChoice) {
  const ActivityPageCase& c = GetParam();
  Json::Value gate(Json::objectValue);
  gate["GateURLs"].append("http://127.0.0.1:9/gate/");
  gate["ActivityURL"] = c.address;
  gate["AllowPlainHttp"] = c.allowPlainHttp;
  WriteSettings(false);
  home_.WriteFile("launcher/save/setting.json", JsonToText(gate));
  InitContext();
  ASSERT_NE(OpenMain(true), nullptr);
  auto* web = main_->Find<kit::ui::BrowserControl>("webview");
  ASSERT_NE(web, nullptr);
  auto* view = dynamic_cast<kit::ui::HeadlessBrowserView*>(web->view());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->plainHttpAllowed(), c.allowPlainHttp);
  EXPECT_EQ(view->url(), c.loads ? c.address : "");
}

INSTANTIATE_TEST_SUITE_P(Addresses, ActivityPageTest,
                         ::testing::Values(ActivityPageCase{"Https", "https://news.example/", false, true},
                                           ActivityPageCase{"PlainHttp", "http://news.example/", false, false},
                                           ActivityPageCase{"PlainHttpAllowed", "http://news.example/", true, true}),
                         [](const ::testing::TestParamInfo<ActivityPageCase>& info) { return info.param.name; });

// The bottom bar's panels lie side by side: the asset page's texts never run
// over the community links (a bar of up to seven icons), and the panels stay
// clear of the game button.
TEST_F(MainFormTest, BottomBarPanelsDoNotOverlap) {
  Start();
  auto* tab = main_->Find<kit::ui::TabBox>("tab_assets");
  tab->SelectItem(kPageDownload);
  main_->Deliver(kMsgDownloadProgress, 1073741824, 536870912);
  main_->Deliver(kMsgDownloadSpeed, 3725, 2048);
  main_->EnsureLayout();
  EXPECT_TRUE(main_->RenderPng(zrn::test::BinDir() + "/../main_window_download_headless.png"));
  auto* links = main_->Find<kit::ui::Box>("jump_links");
  ASSERT_NE(links, nullptr);
  ASSERT_GT(links->count(), 0u);
  const kit::ui::Rect bar = links->pos();
  const kit::ui::Rect assets = tab->pos();
  const kit::ui::Rect game = GameButton()->pos();
  const int icon = links->GetItemAt(0)->pos().width();
  EXPECT_GE(bar.width(), 7 * icon + 6 * links->childMargin()) << "room for seven links";
  EXPECT_TRUE(bar.Intersect(assets).empty());
  EXPECT_TRUE(assets.Intersect(game).empty());
  EXPECT_TRUE(bar.Intersect(game).empty());
  for (size_t i = 0; i < links->count(); ++i) {
    const kit::ui::Rect link = links->GetItemAt(i)->pos();
    EXPECT_EQ(link.Intersect(bar), link) << "link " << i << " inside its bar";
  }
  for (const char* name : {"text_download_info", "text_download_speed", "text_download_time"}) {
    const kit::ui::Rect text = tab->GetItemAt(kPageDownload)->FindControl(name)->pos();
    EXPECT_EQ(text.Intersect(assets), text) << name;
  }
}

// Without a publisher key in force the launcher takes unsigned releases: the
// main window says so in the player's language. A key, even one that cannot
// be used (every release is refused then), hides the notice.
struct UnsignedNoticeCase {
  const char* name;
  const char* settings;  // save/setting.json
  const char* language;
  bool shown;
};

class UnsignedNoticeTest : public MainUiTest, public ::testing::WithParamInterface<UnsignedNoticeCase> {};

TEST_P(UnsignedNoticeTest, ShowsOnlyWhileNoKeyIsInForce) {
  const UnsignedNoticeCase& c = GetParam();
  if (c.shown && !BuiltInPublisherKeys().empty()) GTEST_SKIP() << "this build carries publisher keys";
  home_.WriteFile("launcher/save/EnvConfig.json",
                  std::string("{\"languageType\": ") + std::to_string(LanguageIndex(c.language)) + "}");
  home_.WriteFile("launcher/save/setting.json", c.settings);
  InitContext();
  ASSERT_NE(OpenMain(), nullptr);
  auto* notice = main_->Find<kit::ui::Label>(kCtlUnsignedNotice);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->IsVisibleInTree(), c.shown);
  if (!c.shown) return;
  const std::string expected = global_->GetText(kTextUnsignedNotice);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(notice->DisplayText(), expected);
  main_->EnsureLayout();
  EXPECT_TRUE(notice->TextFits(expected)) << "the notice is cut";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, UnsignedNoticeTest,
    ::testing::Values(
        UnsignedNoticeCase{"NoKey", R"({"GateURLs": ["http://127.0.0.1:9/gate/"]})", "en", true},
        UnsignedNoticeCase{"NoKeyInGerman", R"({"GateURLs": ["http://127.0.0.1:9/gate/"]})", "de", true},
        UnsignedNoticeCase{"GenuineKey", R"({"PublisherKeys": ["11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo="]})",
                           "en", false},
        UnsignedNoticeCase{"UnusableKey", R"({"PublisherKeys": ["AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="]})",
                           "en", false},
        UnsignedNoticeCase{"UnreadableSettings", R"({"PublisherKeys": null})", "en", false}),
    [](const ::testing::TestParamInfo<UnsignedNoticeCase>& info) { return info.param.name; });

TEST_F(MainFormTest, UnsignedNoticeShowsWholeInEveryLanguage) {
  if (!BuiltInPublisherKeys().empty()) GTEST_SKIP() << "this build carries publisher keys";
  StartContext();
  ASSERT_NE(OpenMain(), nullptr);
  auto* notice = main_->Find<kit::ui::Label>(kCtlUnsignedNotice);
  ASSERT_NE(notice, nullptr);
  for (const Language& language : Languages()) {
    (void)resources_->SwitchLanguage(language.code);
    ASSERT_EQ(global_->language(), language.code);
    main_->EnsureLayout();
    EXPECT_TRUE(notice->IsVisibleInTree()) << language.code;
    EXPECT_EQ(notice->DisplayText(), global_->GetText(kTextUnsignedNotice)) << language.code;
    EXPECT_TRUE(notice->TextFits(notice->DisplayText())) << language.code << ": " << notice->DisplayText();
  }
}

TEST_F(MainFormTest, RendersTheMainWindow) {
  Start();
  main_->EnsureLayout();
  EXPECT_TRUE(main_->RenderPng(zrn::test::BinDir() + "/../main_window_headless.png"));
}

}  // namespace
}  // namespace zrn::ui::test
