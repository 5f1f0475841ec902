/*
 * Builds and runs the launcher's main window. On creation InitWindow finds the skin's named
 * controls, fills the game button's asset pages, the pre-download panel, the web view and the
 * community link bar, then registers Deliver with the context as the main window; the tray is
 * added after the first frame. Context and tray events arrive as messages in HandleMessage, which
 * refreshes titles, the game button and its page, or routes transfer progress to the page or the
 * pre-download panel. Player actions run through the context (CheckGame, settings, telemetry).
 * OnClose clears every control pointer and unregisters from the context, so later messages have
 * nothing to touch.
 */
#include "ui/main_form.h"

#include <algorithm>
#include <cctype>

#include "config/common_config.h"
#include "config/language_table.h"
#include "kit/base/thread_check.h"
#include "kit/base/thread_manager.h"
#include "kit/ui/browser_control.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/host.h"
#include "kit/ui/ui_constants.h"
#include "kit/base/exit_flag.h"
#include "files/file_io.h"
#include "files/path_util.h"
#include "states/state_names.h"
#include "transfer/telemetry_actions.h"
#include "ui/cef_dummy_control.h"
#include "ui/game_actions.h"
#include "ui/msg_box.h"
#include "ui/options_box.h"
#include "ui/setting_form.h"
#include "ui/skin_resources.h"
#include "ui/tab_asset.h"
#include "ui/tab_asset_check.h"
#include "ui/tab_asset_download.h"
#include "ui/tab_asset_setup.h"
#include "ui/ui_names.h"
#include "ui/window_title.h"

namespace zrn::ui {

namespace {

using kit::ui::Button;
using kit::ui::EventArgs;
using kit::ui::Label;

// The handle of a main window that no other process can reach.
constexpr int64_t kLocalHandle = 1;
constexpr char kParentPrefix[] = "../";
constexpr char kLangParameter[] = "&lang=";

// Community images are named from the main skin folder ("../menu/x.png");
// the kit looks them up from the theme folder.
std::string ThemeImage(const std::string& name) {
  // Strips a leading "../" only at position 0: "../menu/x.png" becomes "menu/x.png" (sizeof minus
  // one skips the terminating nul), and other names pass unchanged.
  return name.rfind(kParentPrefix, 0) == 0 ? name.substr(sizeof kParentPrefix - 1) : name;
}

std::string CommunityAction(const std::string& key) {
  // A key without kForumPrefix is only lowercased, for example "Wiki" becomes "wiki".
  std::string action = key.rfind(kForumPrefix, 0) == 0 ? key.substr(sizeof kForumPrefix - 1) : key;
  std::transform(action.begin(), action.end(), action.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return action;
}

}  // namespace

MainForm::MainForm(kit::ui::GlobalManager& global, LauncherContext& context, SkinResources& resources,
                   MainFormHooks hooks)
    : WindowImplBase(global), context_(context), resources_(resources), hooks_(std::move(hooks)) {}

MainForm::~MainForm() = default;

MainForm* MainForm::Open(kit::ui::GlobalManager& global, LauncherContext& context, SkinResources& resources,
                         MainFormHooks hooks) {
  // No parent window; a null result means the window could not be built, and the caller must
  // handle it.
  MainForm* form = Create(std::make_unique<MainForm>(global, context, resources, std::move(hooks)), nullptr);
  if (form == nullptr) return nullptr;
  form->Center();
  form->Show(true);
  // Reported after Show, so the entry sees the window as visible.
  if (form->hooks_.visibilityChanged) form->hooks_.visibilityChanged(true);
  return form;
}

std::string MainForm::className() const { return kMainFormClass; }
std::string MainForm::skinFolder() const { return kMainSkinFolder; }
std::string MainForm::skinFile() const { return kSkinFile; }

// --- set-up

void MainForm::InitWindow() {
  ZRN_ASSERT_ON_THREAD(kit::kThreadUi);
  SetUpIcon();
  if (auto* root = dynamic_cast<kit::ui::Box*>(this->root())) {
    // Bubbled from any child: only a click whose sender is named "btn_settings" opens the settings
    // window, and every click is reported handled.
    root->AttachBubbledEvent(kit::ui::EventType::kClick, [this](const EventArgs& args) {
      if (args.sender->name() == "btn_settings" && hooks_.openSettings) hooks_.openSettings(*this);
      return true;
    });
  }
  closeButton_ = Find<Button>("btn_close");
  if (closeButton_ != nullptr) {
    // The close button goes through the same confirmation path as a system close.
    closeButton_->AttachClick([this](const EventArgs&) {
      CloseRequest();
      return true;
    });
  }
  title_ = Find<Label>("wnd_title");
  version_ = Find<Label>("text_version");
  titleMain_ = Find<Label>("text_title_main");
  titleSub_ = Find<Label>("text_title_sub");
  RefreshTitles();
  // The player must see, not only the trace log, that releases are taken unsigned.
  if (auto* notice = Find<Label>(kCtlUnsignedNotice)) notice->SetVisible(!context_.signaturesRequired());
  SetUpGameButton();
  SetUpPreDownloadPanel();
  SetUpWebView();
  BuildLinkBar();
  // A zero handle means no outside handle, so kLocalHandle (1) is used instead; the mainWindow()
  // != 0 checks in link opening depend on a non-zero value here.
  context_.SetMainWindow(hooks_.handle != 0 ? hooks_.handle : kLocalHandle,
                         [this](uint32_t message, int64_t wParam, int64_t lParam) {
                           return Deliver(message, wParam, lParam);
                         });
  // The tray asks the session bus for a tray host: after the first frame.
  AfterFirstFrame(ToWeakCallback([this] { SetUpTray(); }));
  // Start-open telemetry, sent once per window creation with zero counters.
  context_.SendLauncherDetail(kActionStartOpen, "0", "0", "0");
  context_.SendAttribution("click_launch_start_open", "0", "0", "0");
  // Messages sent before the window existed were dropped: read the state now.
  RefreshAll();
}

void MainForm::SetUpIcon() {
  std::string png;
  // The icon is set only when a path was given, the file reads and a host exists.
  if (!hooks_.iconFile.empty() && ReadWholeFile(hooks_.iconFile, &png) && host() != nullptr) host()->SetIconPng(png);
}

void MainForm::SetUpGameButton() {
  gameButton_ = Find<Button>("btn_game");
  assets_ = Find<kit::ui::TabBox>("tab_assets");
  if (gameButton_ == nullptr || assets_ == nullptr) return;
  // Cleared so a resume after a pause cannot restore a text from an earlier set-up.
  savedTextId_.clear();
  // Pages are added in this order; the kPage* numbers given to SelectItem pick among them by
  // position.
  std::vector<std::pair<const char*, std::unique_ptr<TabAsset>>> pages;
  pages.emplace_back(kTabAssetNoneXml, std::make_unique<TabAsset>());
  pages.emplace_back(kTabAssetSetupXml, std::make_unique<TabAssetSetup>());
  pages.emplace_back(kTabAssetDownloadXml, std::make_unique<TabAssetDownload>());
  pages.emplace_back(kTabAssetCheckXml, std::make_unique<TabAssetCheck>());
  for (auto& [layout, page] : pages) {
    TabAsset* added = assets_->Add(std::move(page));
    (void)LoadInto(*added, layout);
    added->Initialise(context_);
  }
  gameButton_->AttachClick([this](const EventArgs&) {
    OnGameButton();
    return true;
  });
  // Disabled with a placeholder text until RefreshAll at the end of InitWindow sets the real
  // state.
  gameButton_->SetTextId(kTextStartGame, false);
  gameButton_->SetEnabled(false);
  assets_->SelectItem(kPageNone);
}

void MainForm::SetUpPreDownloadPanel() {
  preDownloadTab_ = Find<kit::ui::TabBox>("tab_predlc");
  // The panel is optional: without its tab or its factory, pre-download messages fall to the
  // fallbacks in HandleMessage.
  if (preDownloadTab_ == nullptr || !hooks_.makePreDownloadPanel) return;
  preDownload_ = hooks_.makePreDownloadPanel();
  if (preDownload_) preDownload_->Setup(*this, *preDownloadTab_);
}

std::unique_ptr<kit::ui::Control> MainForm::CreateControl(const std::string& kind) {
  // Only the browser kind is made here; any other kind returns null.
  if (kind != kBrowserControlKind) return nullptr;
  // With no browser for this run, a CefDummyControl takes the browser's place in the layout.
  if (!hooks_.browserAvailable) return std::make_unique<MainComponents::CefDummyControl>();
  return std::make_unique<kit::ui::BrowserControl>();
}

void MainForm::SetUpWebView() {
  webview_ = Find<kit::ui::BrowserControl>("webview");
  if (webview_ == nullptr) return;
  webview_->AttachLinkClick([this](const std::string& url) {
    // Links open only while the window is registered with the context and the address is not
    // empty.
    if (context_.mainWindow() != 0 && !url.empty()) OpenUrl(url);
    return false;
  });
  webview_->AttachLoadEnd([this](const std::string&) {
    // The view stays hidden until a load finishes, then fades in once.
    if (webview_ != nullptr && !webview_->visible()) webview_->SetFadeVisible(true);
  });
  webview_->SetVisible(false);
  // The page travels like every other transfer: https, or http where the operator allows it.
  webview_->SetPlainHttpAllowed(context_.gateSettings().AllowPlainHttp);
  if (!context_.gateSettings().ActivityURL.empty()) {
    // The debug view is attached only when the activity address comes from the gate settings.
    if (auto* debug = Find<kit::ui::BrowserControl>("webview_debug")) webview_->AttachDevTools(debug);
  }
  LoadActivityPage();
}

std::string MainForm::OfflinePage(const std::string& text) {
  std::string escaped;
  // Escapes only &, < and >, which is enough for text placed in the body: "A & B" becomes "A &amp;
  // B".
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  // The page frame's own colours (the skin's "dark" and "cream"), one quiet line in the middle.
  return "<!DOCTYPE html><html><head><meta charset='utf-8'></head>"
         "<body dir='auto' style='margin:0;height:100vh;display:flex;align-items:center;justify-content:center;"
         "background:#15171C;color:#E9DDC0;font:13px sans-serif'>" +
         escaped + "</body></html>";
}

void MainForm::LoadActivityPage() {
  if (webview_ == nullptr) return;
  std::string address = context_.gateSettings().ActivityURL;
  if (address.empty()) {
    const std::string base = context_.chainSnapshot().activityAddr;
    const std::string code = context_.settings().languageCode;
    // Without the gate's address there is no page, whatever the language.
    if (!base.empty()) address = base + kLangParameter + (code.empty() ? kFallbackLanguageCode : code);
  }
  // Set again on each load, so the offline text follows a language change.
  webview_->SetFallbackPage(OfflinePage(global().GetText(kTextPageOffline)));
  // Hidden when there is no address or the load cannot start.
  if (address.empty() || !webview_->LoadUrl(address)) webview_->SetVisible(false);
}

void MainForm::BuildLinkBar() {
  links_ = Find<kit::ui::Box>("jump_links");
  if (links_ == nullptr) return;
  // Cleared first, so rebuilding after a configuration reload does not duplicate buttons.
  links_->RemoveAll();
  const std::vector<CommunityEntry>& entries = resources_.config().communityEntries;
  for (size_t i = 0; i < entries.size(); ++i) {
    const CommunityEntry& entry = entries[i];
    auto button = std::make_unique<Button>();
    // The raw pointer is taken before ownership moves to the box, and AddAt(i) keeps the
    // configuration order.
    Button* raw = button.get();
    links_->AddAt(std::move(button), i);
    raw->SetAttribute("width", "auto");
    raw->SetAttribute("height", "auto");
    raw->SetBkImage(ThemeImage(entry.normalImage));
    raw->SetStateImage(kit::ui::ControlState::kHot, ThemeImage(entry.hotImage));
    raw->SetAttribute("fadehot", "true");
    raw->SetDataId(entry.linkKey);
    if (!entry.tooltipId.empty()) raw->SetToolTipTextId(entry.tooltipId);
    // The key is copied into the handler, so the handler does not depend on the entries vector
    // after a reload.
    raw->AttachClick([this, key = entry.linkKey](const EventArgs&) {
      OpenLinkKey(key);
      context_.SendUiClick(kClickCommunity, CommunityAction(key));
      return true;
    });
  }
}

void MainForm::SetUpTray() {
  tray_ = global().host().CreateTrayIcon(kTrayIconId);
  // A null tray leaves TrayAvailable() false, so hiding falls back to minimising.
  if (!tray_) return;
  if (!hooks_.iconFile.empty()) tray_->SetIconFile(hooks_.iconFile);
  tray_->SetToolTip("");
  RefreshTrayMenu();
  // The token guards tray callbacks that may arrive after this window is gone.
  std::weak_ptr<char> alive = AliveToken();
  tray_->SetCommandHandler([this, alive](uint32_t command) {
    // Tray menu commands re-enter as kMsgCommand and are handled in HandleMessage.
    if (!alive.expired()) SendMessage(kMsgCommand, command, 0);
  });
  tray_->SetAvailabilityHandler([this, alive](bool available) {
    if (alive.expired()) return;
    // The settings window tells whether closing hides or minimises.
    if (SettingForm* settings = SettingForm::Find(global())) settings->RefreshPages();
    // If the tray host disappears while the window is hidden, the window goes back to the taskbar.
    if (!available) ReturnToTaskbar();
  });
}

void MainForm::RefreshTrayMenu() {
  if (!tray_) return;
  // Rebuilt on configuration reload, so the menu texts follow the language.
  tray_->SetMenu({{kMsgShowLauncher, global().GetText(kTextTrayOpen)}, {kMsgExit, global().GetText(kTextTrayExit)}});
}

bool MainForm::TrayAvailable() const { return tray_ && tray_->available(); }

// --- messages

int64_t MainForm::HandleMessage(uint32_t message, int64_t wParam, int64_t lParam, bool& handled) {
  ZRN_ASSERT_ON_THREAD(kit::kThreadUi);
  handled = true;
  switch (message) {
    case kMsgTray:
      // The low 16 bits of lParam carry the tray event; only a double click opens the window.
      if ((lParam & 0xFFFF) == kTrayDoubleClick) SendMessage(kMsgShowLauncher, 0, 0);
      return 0;
    case kMsgCommand: {
      // Only the show and exit commands are re-sent; any other command breaks out and is reported
      // unhandled.
      const auto command = static_cast<uint32_t>(wParam & 0xFFFF);
      if (command == kMsgShowLauncher || command == kMsgExit) {
        SendMessage(command, 0, 0);
        return 0;
      }
      break;
    }
    case kMsgShowLauncher:
      ShowFromTray(wParam, lParam);
      return 0;
    case kMsgHideMainWindow:
      HideToTray();
      return 0;
    case kMsgExit:
      Exit();
      return 0;
    case kMsgRefreshMainWindow:
      RefreshAll();
      return 0;
    case kMsgStateProgress:
      // Step progress reaches the current page only when the game button was set up.
      if (TabAsset* page = gameButton_ != nullptr ? currentAssetPage() : nullptr) page->ShowStepProgress(wParam, lParam);
      return 0;
    case kMsgDownloadSpeed:
    case kMsgDownloadProgress:
    case kMsgDownloadPaused:
      RouteTransfer(message, wParam, lParam);
      return 0;
    case kMsgConfigReloaded:
      RefreshTitles();
      RefreshTrayMenu();
      LoadActivityPage();
      RefreshGameButton();
      if (preDownload_) preDownload_->HandleMessage(message, wParam, lParam);
      BuildLinkBar();
      return 0;
    case kMsgReloadPages:
      LoadActivityPage();
      return 0;
    case kMsgGameUpdateAvailable:
      RefreshGameButton();
      return 0;
    case kMsgUiTick:
      opener_.Reap();
      if (preDownload_) preDownload_->HandleMessage(message, wParam, lParam);
      return 0;
    case kMsgPreDownloadPage:
      if (preDownload_) preDownload_->HandleMessage(message, wParam, lParam);
      return 0;
    case kMsgAskPreDownloadStatus:
    case kMsgAskPreDownloadBytes:
    case kMsgAskPreDownloadSpeed:
      // Without a panel the game hears "nothing" (status 0, no bytes, no speed).
      if (preDownload_) preDownload_->HandleMessage(message, wParam, lParam);
      else context_.NotifyGame(message + 1, 0, 0);
      return 0;
    case kMsgGameWindow:
      context_.RegisterGameWindow(lParam);
      return 0;
    case kMsgBecameTopWindow:
      ApplyLanguageChange();
      return 0;
    default:
      break;
  }
  // Messages not matched above report handled = false.
  handled = false;
  return 0;
}

void MainForm::ShowFromTray(int64_t wParam, int64_t lParam) {
  if (IsMinimized()) Restore();
  else Show(true);
  Raise();
  if (hooks_.visibilityChanged) hooks_.visibilityChanged(true);
  if (closeButton_ != nullptr) {
    closeButton_->ResetHotState();
    closeButton_->Invalidate();
  }
  // Only wParam 1 asks for a game check, and nothing is asked while the chain is busy; lParam 1
  // also asks to start the game.
  if (wParam != 1 || context_.chainSnapshot().Busy()) return;
  // A start asked for while the game runs brings it forward: a second copy
  // would be refused by the game, and the check before it could rewrite the
  // files the running game reads.
  if (lParam == 1 && BringRunningGameForward()) return;
  context_.CheckGame(lParam == 1);
}

bool MainForm::BringRunningGameForward() {
  if (!context_.IsGameRunning() || !context_.ActivateGameWindow()) return false;
  context_.NotifyUi(kMsgHideMainWindow, 0, 0);
  return true;
}

void MainForm::HideToTray() {
  // The settings window is closed first, so it is not left open over a hidden launcher.
  if (kit::ui::Window* settings = global().windows().FindByClassName(kSettingFormClass)) {
    settings->SendSysCommand(kit::ui::kSysCommandClose);
  }
  // Without a tray host a hidden window could not be found again: the
  // taskbar keeps a minimised one.
  if (!TrayAvailable()) {
    Minimize();
    return;
  }
  Hide();
  // Reported only on a real hide, not when the window is minimised.
  if (hooks_.visibilityChanged) hooks_.visibilityChanged(false);
}

void MainForm::ReturnToTaskbar() {
  // The tray that held the hidden window is gone (the panel restarted, its
  // tray was turned off): the taskbar keeps the window now, minimised.
  if (IsVisible()) return;
  // Does nothing when the window is still visible.
  Minimize();
  Show(false);
  if (hooks_.visibilityChanged) hooks_.visibilityChanged(true);
}

void MainForm::Exit() {
  // The exit flag is set before Close.
  SetExitRequested(true);
  Close(0);
}

void MainForm::RefreshAll() {
  RefreshTitles();
  RefreshGameButton();
  // The settings window, if open, is refreshed together with the main window.
  if (SettingForm* settings = SettingForm::Find(global())) settings->RefreshPages();
}

void MainForm::RefreshTitles() {
  SetTitle(ProductTitle(*this));
  if (title_ != nullptr) title_->SetTextId(kTextGameTitle, true);
  if (version_ != nullptr) version_->SetText(context_.chainSnapshot().displayGameVersion);
  const std::map<std::string, std::string>& titles = resources_.config().titles;
  // A missing key gives an empty text, which clears the label.
  auto text = [&titles](const char* key) {
    auto found = titles.find(key);
    return found != titles.end() ? found->second : std::string();
  };
  if (titleMain_ != nullptr) titleMain_->SetText(text("title_main"));
  if (titleSub_ != nullptr) titleSub_->SetText(text("title_sub"));
}

void MainForm::RefreshGameButton() {
  if (gameButton_ == nullptr || assets_ == nullptr) return;
  // The snapshot is copied once, so every decision in this call uses one state.
  const ChainSnapshot chain = context_.chainSnapshot();
  int page = kPageNone;
  if (!chain.Busy()) {
    if (context_.IsGameInstalled() || context_.HasUnfinishedInstall()) {
      // An unfinished install comes first, then an update, then start: an installed game with an
      // update and no unfinished install shows kTextUpdateGame.
      const char* id = context_.HasUnfinishedInstall() ? kTextContinue
                       : chain.GameUpdateAvailable()   ? kTextUpdateGame
                                                       : kTextStartGame;
      gameButton_->SetTextId(id, true);
    } else {
      gameButton_->SetTextId(kTextGetGame, true);
      page = kPageSetup;
    }
    gameButton_->SetEnabled(true);
  } else {
    // While busy, the text changes only during a game update; otherwise the previous text stays.
    if (chain.GameUpdateRunning()) {
      if (context_.transfersPaused()) gameButton_->SetTextId(kTextPaused, false);
      else gameButton_->SetTextId(kTextStartGame, true);
    }
    gameButton_->SetEnabled(false);
    // Chain types up to kTypeCheckVersion show the check page, and later types show the download
    // page.
    page = chain.type <= states::kTypeCheckVersion ? kPageCheck : kPageDownload;
  }
  assets_->SelectItem(page);
  if (TabAsset* current = currentAssetPage()) current->Refresh();
}

TabAsset* MainForm::currentAssetPage() const {
  // Null when nothing is selected.
  if (assets_ == nullptr || assets_->GetCurSel() < 0) return nullptr;
  return dynamic_cast<TabAsset*>(assets_->GetItemAt(static_cast<size_t>(assets_->GetCurSel())));
}

void MainForm::RouteTransfer(uint32_t message, int64_t wParam, int64_t lParam) {
  // During a pre-download, every transfer message goes to the panel and never to the asset page.
  if (context_.chainSnapshot().preDownloading) {
    if (preDownload_) preDownload_->HandleMessage(message, wParam, lParam);
    return;
  }
  if (gameButton_ == nullptr) return;
  if (auto* page = dynamic_cast<TabAssetDownload*>(currentAssetPage())) {
    // For speed, the byte count arrives in lParam and is passed first.
    if (message == kMsgDownloadSpeed) page->ShowSpeed(static_cast<uint64_t>(lParam), wParam);
    else if (message == kMsgDownloadProgress) page->ShowProgress(wParam, lParam);
    else page->ShowPaused(lParam == 1);
  }
  // The button follows pause and resume even when the current page is not the download page.
  if (message == kMsgDownloadPaused) ShowPausedGameButton(lParam == 1);
}

void MainForm::ShowPausedGameButton(bool paused) {
  if (paused) {
    // The current text is saved so that resuming restores it.
    savedTextId_ = gameButton_->textId();
    gameButton_->SetTextId(kTextPaused, false);
  } else {
    gameButton_->SetTextId(savedTextId_, false);
  }
}

void MainForm::ApplyLanguageChange() {
  // Acts only when the context reports a change.
  if (!context_.TakeLanguageChanged()) return;
  const std::string code = context_.settings().languageCode;
  // Posted as a task, so the switch runs after the current message; a successful switch raises
  // kMsgConfigReloaded, which refreshes every text.
  kit::ThreadManager::PostTask(kit::kThreadUi, ToWeakCallback([this, code] {
    if (resources_.SwitchLanguage(code)) context_.NotifyUi(kMsgConfigReloaded, 0, 0);
  }));
}

// --- player actions

void MainForm::OnGameButton() {
  // A running game is brought forward instead of running any action.
  if (BringRunningGameForward()) return;
  if (gameButton_ == nullptr) return;
  const std::optional<GameActionInfo> action = GameActionFor(gameButton_->textId());
  // A text with no action, such as the paused text, makes the click do nothing.
  if (!action) return;
  // A failure to create the folder is ignored here.
  if (action->createsFolder) (void)CreateFolders(context_.settings().gamePath);
  context_.CheckGame(action->startsGame);
  SendGameButtonEvents(context_, action->action);
}

void MainForm::CloseRequest() {
  // Closes without asking when close-to-hide is set or when no chain or pre-download is running;
  // otherwise a confirmation box is shown.
  if (context_.settings().closeToHide || (!context_.chainSnapshot().Busy() && !context_.chainSnapshot().preDownloading)) {
    CloseAction();
    return;
  }
  MsgBoxRequest request;
  request.title = TextSlot::Id(kTextNotice);
  request.content = TextSlot::Id(kTextCloseConfirm);
  request.yes = TextSlot::Id(kTextConfirm);
  request.no = TextSlot::Id(kTextCancel);
  request.exchangeLooks = true;
  std::weak_ptr<char> alive = AliveToken();
  // Only a yes answer on a still-open window goes on to close.
  request.answer = [this, alive](int answer) {
    if (!alive.expired() && answer == MsgBox::kYes) CloseAction();
  };
  MsgBox::Show(global(), this, std::move(request));
}

void MainForm::CloseAction() {
  // The choice box appears only on a first run while the context still asks; it is cleared before
  // showing, so it is asked at most once even if dismissed.
  if (!(context_.firstRun() && context_.askCloseAction())) {
    SendMessage(context_.settings().closeToHide ? kMsgHideMainWindow : kMsgExit, 0, 0);
    return;
  }
  context_.ClearAskCloseAction();
  OptionsBoxRequest request;
  request.content = TextSlot::Id(kTextShutNotice);
  request.group = kShutdownGroup;
  request.options = {TextSlot::Id(kTextShutTray), TextSlot::Id(kTextShutExit)};
  // Hiding to the tray is preselected only when a tray host is available; otherwise exit (index 1)
  // is preselected.
  request.preselected = TrayAvailable() ? 0 : 1;
  request.ok = TextSlot::Id(kTextConfirm);
  std::weak_ptr<char> alive = AliveToken();
  request.answer = [this, alive](int answer) {
    if (!alive.expired()) OnCloseOption(answer);
  };
  OptionsBox::Show(global(), this, std::move(request));
}

void MainForm::OnCloseOption(int answer) {
  UserSettings settings = context_.settings();
  // Answer 1 means exit; any other answer chooses hiding, so answer 0 saves closeToHide true and
  // hides the window.
  settings.closeToHide = answer != 1;
  context_.SetSettings(settings);
  (void)context_.SaveUserSettings();
  // The refresh is posted, so the settings pages show the new choice.
  context_.NotifyUi(kMsgRefreshMainWindow, 0, 0);
  SendMessage(answer == 1 ? kMsgExit : kMsgHideMainWindow, 0, 0);
}

void MainForm::OpenUrl(const std::string& url) {
  if (!kit::ui::BrowserControl::IsWebAddress(url)) return;
  // A hook given by the entry takes the place of the built-in opener.
  if (hooks_.openUrl) hooks_.openUrl(url);
  else (void)opener_.Open(url);
}

void MainForm::OpenLinkKey(const std::string& key) {
  // Nothing opens while the window is unregistered or the key is empty; an unknown key or an empty
  // address is ignored.
  if (context_.mainWindow() == 0 || key.empty()) return;
  const std::map<std::string, std::string>& links = resources_.config().links;
  auto found = links.find(key);
  if (found != links.end() && !found->second.empty()) OpenUrl(found->second);
}

void MainForm::OnSysCommand(int command) {
  // A system close goes through the same confirmation path as the close button.
  if (command == kit::ui::kSysCommandClose) {
    CloseRequest();
  } else {
    WindowImplBase::OnSysCommand(command);
  }
}

// --- tear-down

void MainForm::OnClose() {
  // These controls belong to the closing window; nulling them turns later refreshes into no-ops.
  title_ = version_ = titleMain_ = titleSub_ = nullptr;
  if (assets_ != nullptr) {
    for (size_t i = 0; i < assets_->count(); ++i) {
      // Each page is released before the tab box drops them.
      if (auto* page = dynamic_cast<TabAsset*>(assets_->GetItemAt(i))) page->Release();
    }
    assets_->RemoveAll();
  }
  gameButton_ = nullptr;
  assets_ = nullptr;
  if (preDownload_) {
    preDownload_->Release();
    preDownload_.reset();
  }
  webview_ = nullptr;
  if (links_ != nullptr) links_->RemoveAll();
  tray_.reset();
  // Unregistered, so the context stops delivering messages here; the closed hook runs last, after
  // the visibility report.
  context_.SetMainWindow(0, {});
  if (hooks_.visibilityChanged) hooks_.visibilityChanged(false);
  if (hooks_.closed) hooks_.closed();
}

}  // namespace zrn::ui
