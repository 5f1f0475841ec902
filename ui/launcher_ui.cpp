/*
 * Owns the kit host and global manager and connects them to a LauncherContext. Create loads the
 * skin, installs the dialog presenter, text lookup and resource reloader on the context, builds
 * the settings host and opens the main window. Deliver and Close reach the main window only while
 * mainForm() still finds it open. Release removes what Create installed on the context.
 */
#include "ui/launcher_ui.h"

#include <cstdio>

#include "app/launcher_context.h"
#include "config/config_names.h"
#include "config/font_roles.h"
#include "files/file_io.h"
#include "files/path_util.h"
#include "kit/ui/startup_trace.h"
#include "kit/ui/ui_constants.h"
#include "platform/executable_path.h"
#include "states/mode_files.h"
#include "states/state_names.h"
#include "transfer/downloader.h"
#include "ui/pre_download_tab_panel.h"
#include "ui/setting_form.h"
#include "ui/ui_names.h"

namespace zrn::ui {

LauncherUi::LauncherUi(std::string_view embeddedSkin, const std::string& browserDataFolder)
    : embeddedSkin_(embeddedSkin),
      browser_(!browserDataFolder.empty()),
      host_(kit::ui::CreateHost(false, kDesktopAppId)),
      global_(std::make_unique<kit::ui::GlobalManager>(*host_, ".")) {
  // The data folder is passed on only when one was given; browser_ also tells the main window
  // whether a real browser control can be made.
  if (browser_) host_->SetBrowserDataFolder(browserDataFolder);
}

LauncherUi::~LauncherUi() = default;

std::unique_ptr<kit::MessageLoop> LauncherUi::CreateMessageLoop() { return host_->CreateMessageLoop(); }

void LauncherUi::SelectFonts(int languageType, bool textAntiAlias) {
  const FontFamilies system = SystemFontFamilies();
  const FontFamilies button = ButtonFontFamilies(languageType);
  global_->fonts().SetRoleFamilies(kSystemFontRole, {system.normal, system.bold, system.italic});
  global_->fonts().SetRoleFamilies(kButtonFontRole, {button.normal, button.bold, button.italic});
  global_->SetTextAntiAlias(textAntiAlias);
}

void LauncherUi::Create(LauncherContext& context, int64_t handle, std::function<void(bool visible)> visible,
                        std::function<void()> closed) {
  kit::ui::StartupTrace::Mark("create ui");
  // Kept so Release can detach what is installed on the context below.
  context_ = &context;
  // The page may come from the operator's own servers, as the downloads do.
  host_->SetBrowserCaFile(context.gateSettings().CaFile);
  global_->SetChannel(context.channel());
  resources_ = std::make_unique<SkinResources>(*global_, context, context.data().folders.work, embeddedSkin_);
  resources_->Startup(context.settings().languageCode);
  (void)resources_->LoadCommonConfig();
  kit::ui::StartupTrace::Mark("skin read");
  // The window is looked up on each use through mainForm(), so dialogs get null once the main
  // window has closed.
  dialogs_ = std::make_unique<DialogService>(*global_, [this]() -> kit::ui::Window* { return mainForm(); });
  context.SetDialogPresenter(dialogs_.get());
  // Captures the resources pointer rather than this; Release clears the lookup before the UI goes
  // away.
  context.SetTextLookup([resources = resources_.get()](const std::string& id) { return resources->TextOnAnyThread(id); });
  context.SetResourceReloader([this] { return resources_->Reload(); });

  MainFormHooks hooks;
  hooks.handle = handle;
  hooks.visibilityChanged = std::move(visible);
  hooks.closed = std::move(closed);
  hooks.browserAvailable = browser_;
  // Empty when the icon could not be written; the main form then sets neither a window icon nor a
  // tray icon.
  hooks.iconFile = WriteIcon(context);
  std::string program;
  // A failed lookup leaves no partial path behind.
  if (!platform::ExecutablePath(&program)) program.clear();
  // The link and tray callbacks go through mainForm(), so they do nothing once the window has
  // closed.
  settingsHost_ = std::make_unique<SettingContextHost>(context, Downloader::Instance(), program,
                                                       [this](const std::string& key) {
                                                         if (MainForm* form = mainForm()) form->OpenLinkKey(key);
                                                       },
                                                       [this] {
                                                         MainForm* form = mainForm();
                                                         return form != nullptr && form->TrayAvailable();
                                                       });
  hooks.openSettings = [this](kit::ui::WindowImplBase& owner) { SettingForm::Open(owner, *settingsHost_); };
  hooks.makePreDownloadPanel = [&context] { return std::make_unique<PreDownloadTabPanel>(context); };
  kit::ui::StartupTrace::Mark("main window opening");
  // Copied before hooks is moved into Open, so the end callback can still run when the window
  // cannot be made.
  std::function<void()> endUi = hooks.closed;
  mainForm_ = MainForm::Open(*global_, context, *resources_, std::move(hooks));
  if (mainForm_ == nullptr) {
    // Not even the built-in skin has the window: say so and end, rather
    // than run on invisible, holding the single-instance lock.
    std::fprintf(stderr, "launcher: the skin has no readable main window layout (%s)\n", kit::ui::kSkinArchiveName);
    if (endUi) endUi();
    return;
  }
  kit::ui::StartupTrace::Mark("main window shown");
}

std::string LauncherUi::WriteIcon(LauncherContext& context) {
  std::optional<std::string> png = global_->ReadThemeFile(kAppIconFile);
  const std::string folder = context.data().folders.update;
  const std::string path = JoinPath(folder, states::kIconCopyFile);
  // Any failure (no icon in the theme, a folder error or a write error) gives an empty path.
  if (!png || !CreateFolders(folder) || !WriteWholeFile(path, *png)) return "";
  return path;
}

MainForm* LauncherUi::mainForm() const {
  // mainForm_ is a raw pointer: it is returned only while the global window list still holds it
  // and it is not closing.
  return mainForm_ != nullptr && global_->windows().Contains(mainForm_) && !mainForm_->closing() ? mainForm_
                                                                                                  : nullptr;
}

int64_t LauncherUi::Deliver(uint32_t message, int64_t wParam, int64_t lParam) {
  MainForm* form = mainForm();
  // Messages for a missing window answer 0.
  return form != nullptr ? form->Deliver(message, wParam, lParam) : 0;
}

bool LauncherUi::Close() {
  MainForm* form = mainForm();
  if (form == nullptr) return false;
  // MainForm handles kMsgExit by requesting exit and closing itself.
  form->Deliver(kMsgExit, 0, 0);
  return true;
}

void LauncherUi::Release() {
  if (context_ != nullptr) {
    // Detached first, so the context stops calling into this UI's dialogs, resources and window.
    context_->SetDialogPresenter(nullptr);
    context_->SetTextLookup({});
    context_->SetResourceReloader({});
  }
  // Cleared before FreeClosed, so mainForm_ keeps no pointer to a closed window.
  mainForm_ = nullptr;
  global_->windows().FreeClosed();
}

}  // namespace zrn::ui
