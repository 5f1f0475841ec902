/*
 * Adapts the launcher context and the downloader to the settings window's host interface, with
 * most methods forwarding to the context. ApplySettings lets ApplyUserSettings merge the proposed
 * settings into the current ones, using the user settings file and the autostart entry. On a
 * change it stores the result in the context, reapplies the changed speed caps per transfer mode,
 * flags a language change and sends one settings event. ChangeGameFolder stores, saves and
 * announces a new game path.
 */
#include "ui/setting_context_host.h"

#include "app/launcher_context.h"
#include "config/config_paths.h"
#include "config/desktop_autostart.h"
#include "config/settings_change.h"
#include "transfer/downloader.h"
#include "transfer/transfer_names.h"
#include "ui/main_form.h"
#include "ui/msg_box.h"
#include "ui/setting_names.h"

namespace zrn::ui {

SettingContextHost::SettingContextHost(LauncherContext& context, Downloader& downloader, std::string program,
                                       LinkOpener openLink)
    : context_(context), downloader_(downloader), program_(std::move(program)), openLink_(std::move(openLink)) {}

UserSettings SettingContextHost::settings() const { return context_.settings(); }

void SettingContextHost::ApplySettings(const UserSettings& proposed) {
  // The current settings go in by pointer so ApplyUserSettings can update them. They reach the
  // context only when a change is reported.
  UserSettings current = context_.settings();
  DesktopAutostart autostart(program_);
  // The folders are set once by the context's start-up, before the worker runs.
  const std::string file = UserSettingsPath(context_.data().folders.save);
  const SettingsChange change = ApplyUserSettings(proposed, &current, file, autostart);
  // Without a change the context, the downloader's caps and the event are all left alone.
  if (!change.changed) return;
  context_.SetSettings(current);
  // Each cap is reapplied only for its own transfer mode, so changing one limit does not disturb
  // the other transfer.
  if (change.downloadCapChanged) downloader_.ApplySpeedLimit(transfer::kModeUpdate);
  if (change.predlcCapChanged) downloader_.ApplySpeedLimit(transfer::kModePreDownload);
  if (change.languageChanged) context_.SetLanguageChanged();
  context_.SendSettingsEvent(change.autoStartText, change.closeText, change.installSpeed, change.preInstallSpeed);
}

bool SettingContextHost::IsGameInstalled(const std::string& folder) const { return context_.IsGameInstalled(folder); }

void SettingContextHost::ChangeGameFolder(const std::string& folder) {
  UserSettings current = context_.settings();
  current.gamePath = folder;
  context_.SetSettings(current);
  (void)context_.SaveUserSettings();
  context_.GameFolderChanged();
}

bool SettingContextHost::Busy() const { return context_.chainSnapshot().Busy(); }

bool SettingContextHost::GameChainChecking() const {
  return context_.chainSnapshot().GameUpdateRunning();
}

std::string SettingContextHost::launcherVersion() const { return context_.chainSnapshot().launcherVersion; }

std::string SettingContextHost::displayGameVersion() const { return context_.chainSnapshot().displayGameVersion; }

// Activation is tried only when the game runs; otherwise the result is false without touching any
// window.
bool SettingContextHost::ActivateRunningGame() { return context_.IsGameRunning() && context_.ActivateGameWindow(); }

// The hide goes through the UI message queue instead of touching the main window directly.
void SettingContextHost::HideMainWindow() { context_.NotifyUi(kMsgHideMainWindow, 0, 0); }

void SettingContextHost::RepairGame() { context_.RepairGame(); }

void SettingContextHost::CheckGame(bool startGame) { context_.CheckGame(startGame); }

void SettingContextHost::CheckLauncher() { context_.CheckLauncher(); }

void SettingContextHost::OpenLink(const std::string& key) {
  // An empty opener makes links a no-op.
  if (openLink_) openLink_(key);
}

void SettingContextHost::ShowNotice(kit::ui::Window& owner, const std::string& titleId, const std::string& contentId,
                                    const std::string& buttonId) {
  MsgBoxRequest request;
  request.title = TextSlot::Id(titleId);
  request.content = TextSlot::Id(contentId);
  request.yes = TextSlot::Id(buttonId);
  (void)MsgBox::Show(owner.global(), &owner, std::move(request));
}

void SettingContextHost::SendUiClick(const std::string& uitype, const std::string& action) {
  context_.SendUiClick(uitype, action);
}

void SettingContextHost::SendLauncherDetail(const std::string& actionId) {
  // The three unused detail fields are sent as empty strings, as are those of the attribution
  // below.
  context_.SendLauncherDetail(actionId, "", "", "");
}

void SettingContextHost::SendAttribution(const std::string& eventName) {
  context_.SendAttribution(eventName, "", "", "");
}

}  // namespace zrn::ui
