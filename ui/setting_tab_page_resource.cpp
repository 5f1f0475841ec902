/*
 * Shows the game folder and runs the resources page's two actions straight through the host,
 * without waiting for confirm. Choosing a folder goes through the kit's folder picker; a chosen
 * folder that holds the game is shown, written to the window's copy and handed to
 * ChangeGameFolder. Repair cancels the settings window before asking the host to repair, unless a
 * running game could be brought to the front.
 */
#include "ui/setting_tab_page_resource.h"

#include "kit/ui/global_manager.h"
#include "kit/ui/host.h"
#include "ui/setting_form.h"
#include "ui/setting_host.h"
#include "ui/setting_names.h"

namespace zrn::ui::SettingComponents {
namespace {

using kit::ui::EventArgs;

}  // namespace

void TabPageResource::InitPage(const std::string& pageName, SettingForm* form) {
  TabPage::InitPage(pageName, form);
  if (Control* tip = FindControl(kCtlLocalTip)) tip->SetToolTipTextId(kTextLocalTip);
  if (Control* tip = FindControl(kCtlRepairTip)) tip->SetToolTipTextId(kTextRepairTip);
  gamePath_ = FindIn<kit::ui::Label>(kCtlGamePath);
  if (gamePath_ != nullptr) gamePath_->SetText(form->settingsCopy().gamePath);
  find_ = FindIn<kit::ui::Button>(kCtlFindGame);
  if (find_ != nullptr) {
    find_->AttachClick([this](const EventArgs&) {
      PickGameFolder();
      return true;
    });
  }
  repair_ = FindIn<kit::ui::Button>(kCtlRepairGame);
  if (repair_ != nullptr) {
    repair_->AttachClick([this](const EventArgs&) {
      Repair();
      return true;
    });
  }
  Refresh();
}

void TabPageResource::Refresh() {
  if (form() == nullptr) return;
  const SettingHost& host = form()->settingHost();
  // Finding a folder is blocked only while a game chain checks; repair needs the host fully idle,
  // which also counts a launcher check.
  if (find_ != nullptr) find_->SetEnabled(!host.GameChainChecking());
  if (repair_ != nullptr) repair_->SetEnabled(!host.Busy());
}

void TabPageResource::PickGameFolder() {
  SettingForm* owner = form();
  if (owner == nullptr) return;
  kit::ui::GlobalManager& global = owner->global();
  // The answer may come after the window closed: then it is dropped.
  global.host().PickFolder(owner->host(), global.GetText(kTextSelectPath),
                           [this, alive = AliveToken()](int result, const std::string& folder) {
                             // The alive token and the form() check drop an answer that arrives
                             // after the page was destroyed or released; only a result of 1 is
                             // acted on.
                             if (!alive.expired() && result == 1 && form() != nullptr) OnFolderPicked(folder);
                           });
}

void TabPageResource::OnFolderPicked(const std::string& folder) {
  SettingForm& owner = *form();
  SettingHost& host = owner.settingHost();
  // A folder without the game shows the error notice and changes nothing, neither the label nor
  // the copy.
  if (!host.IsGameInstalled(folder)) {
    host.ShowNotice(owner, kTextErrorNotice, kTextInvalidGamePath, kTextConfirm);
    return;
  }
  if (gamePath_ != nullptr) gamePath_->SetText(folder);
  // Keeps the copy's gamePath equal to the folder the host now stores, so a later confirm carries
  // the new folder.
  owner.settingsCopy().gamePath = folder;
  host.ChangeGameFolder(folder);
  host.SendUiClick(kClickTypeSetting, kClickGamePath);
}

void TabPageResource::Repair() {
  SettingForm* owner = form();
  if (owner == nullptr) return;
  SettingHost& host = owner->settingHost();
  // With the game running and brought to the front, the window is cancelled and the main window
  // hidden instead of repairing.
  if (host.ActivateRunningGame()) {
    owner->Cancel();
    host.HideMainWindow();
    return;
  }
  if (repair_ != nullptr) repair_->SetEnabled(false);
  // Cancel runs before RepairGame, so the settings window is already closing when the repair
  // starts.
  owner->Cancel();
  host.RepairGame();
  host.SendUiClick(kClickTypeSetting, kClickRepair);
}

void TabPageResource::Release() {
  gamePath_ = nullptr;
  find_ = nullptr;
  repair_ = nullptr;
  TabPage::Release();
}

}  // namespace zrn::ui::SettingComponents
