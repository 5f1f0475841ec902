/*
 * Wires the version page's four buttons and fills its two version labels from the host. Refresh
 * enables both update buttons only when the host is not busy and rewrites each version through the
 * translated version label. Each update action sends its telemetry, disables its button, cancels
 * the settings window and only then starts the host's check; the game update first tries to bring
 * a running game to the front.
 */
#include "ui/setting_tab_page_version.h"

#include <functional>

#include "kit/ui/global_manager.h"
#include "ui/setting_form.h"
#include "ui/setting_host.h"
#include "ui/setting_names.h"
#include "ui/ui_text.h"

namespace zrn::ui::SettingComponents {
namespace {

using kit::ui::EventArgs;

// Returns the button named `name` with `action` run on each click, or null when the page has no
// such button.
kit::ui::Button* AttachButton(TabPage& page, const char* name, std::function<void()> action) {
  auto* button = dynamic_cast<kit::ui::Button*>(page.FindControl(name));
  if (button != nullptr) {
    button->AttachClick([action = std::move(action)](const EventArgs&) {
      action();
      return true;
    });
  }
  return button;
}

}  // namespace

void TabPageVersion::InitPage(const std::string& pageName, SettingForm* form) {
  TabPage::InitPage(pageName, form);
  launcherUpdate_ = AttachButton(*this, kCtlLauncherUpdate, [this] { UpdateLauncher(); });
  gameUpdate_ = AttachButton(*this, kCtlGameUpdate, [this] { UpdateGame(); });
  agreement_ = AttachButton(*this, kCtlAgreement, [this] { OpenLink(kLinkService); });
  privacy_ = AttachButton(*this, kCtlPrivacy, [this] { OpenLink(kLinkPrivacy); });
  launcherVersion_ = FindIn<kit::ui::Label>(kCtlLauncherVersion);
  gameVersion_ = FindIn<kit::ui::Label>(kCtlGameVersion);
  if (launcherVersion_ != nullptr) launcherVersion_->SetText("");
  if (gameVersion_ != nullptr) gameVersion_->SetText("");
  Refresh();
}

std::string TabPageVersion::VersionText(const std::string& version) const {
  // Fills the translated label with the version as its only argument; form() must be set, which
  // Refresh checks before calling.
  return FillText(form()->global().GetText(kTextVersionLabel), {version});
}

void TabPageVersion::Refresh() {
  if (form() == nullptr) return;
  const SettingHost& host = form()->settingHost();
  // Busy covers launcher checks and game chains alike, so either one disables both update buttons.
  const bool idle = !host.Busy();
  if (launcherUpdate_ != nullptr) launcherUpdate_->SetEnabled(idle);
  if (gameUpdate_ != nullptr) gameUpdate_->SetEnabled(idle);
  if (launcherVersion_ != nullptr) launcherVersion_->SetText(VersionText(host.launcherVersion()));
  if (gameVersion_ != nullptr) gameVersion_->SetText(VersionText(host.displayGameVersion()));
}

void TabPageVersion::UpdateLauncher() {
  SettingForm* owner = form();
  if (owner == nullptr) return;
  SettingHost& host = owner->settingHost();
  host.SendLauncherDetail(kActionUpdateLauncher);
  host.SendAttribution(kAttributionUpdateLauncher);
  if (launcherUpdate_ != nullptr) launcherUpdate_->SetEnabled(false);
  // Cancel comes before CheckLauncher, so the window answers 0 and closes as the check starts.
  owner->Cancel();
  host.CheckLauncher();
}

void TabPageVersion::UpdateGame() {
  SettingForm* owner = form();
  if (owner == nullptr) return;
  SettingHost& host = owner->settingHost();
  // Same path as repair: a running game brought to the front closes the window and hides the main
  // window, with no telemetry and no check.
  if (host.ActivateRunningGame()) {
    owner->Cancel();
    host.HideMainWindow();
    return;
  }
  host.SendLauncherDetail(kActionUpdateGame);
  host.SendAttribution(kAttributionUpdateGame);
  if (gameUpdate_ != nullptr) gameUpdate_->SetEnabled(false);
  owner->Cancel();
  // Asks for a game check without starting the game afterwards.
  host.CheckGame(false);
}

void TabPageVersion::OpenLink(const char* key) {
  // The key goes to the host, which opens the common configuration's address for it; after Release
  // nothing happens.
  if (form() != nullptr) form()->settingHost().OpenLink(key);
}

void TabPageVersion::Release() {
  launcherUpdate_ = nullptr;
  gameUpdate_ = nullptr;
  agreement_ = nullptr;
  privacy_ = nullptr;
  launcherVersion_ = nullptr;
  gameVersion_ = nullptr;
  TabPage::Release();
}

}  // namespace zrn::ui::SettingComponents
