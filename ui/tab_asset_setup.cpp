/*
 * Runs the install-path page. Its button opens SetupPathForm, and an OK from that window creates
 * the game folder, rechecks the game and sends the install action.
 */
#include "ui/tab_asset_setup.h"

#include "app/launcher_context.h"
#include "kit/ui/global_manager.h"
#include "kit/base/thread_manager.h"
#include "files/path_util.h"
#include "ui/game_actions.h"
#include "ui/setup_path_form.h"
#include "ui/ui_names.h"

namespace zrn::ui {

void TabAssetSetup::Initialise(LauncherContext& context) {
  TabAsset::Initialise(context);
  title_ = dynamic_cast<kit::ui::Label*>(FindControl("text_title"));
  path_ = dynamic_cast<kit::ui::Label*>(FindControl("text_set_path"));
  if (title_ != nullptr) title_->SetTextId(kTextSetPath);
  if (path_ != nullptr) path_->SetText(context.settings().gamePath);
  if (auto* button = dynamic_cast<kit::ui::Button*>(FindControl("btn_set_path"))) {
    button->AttachClick([this](const kit::ui::EventArgs&) {
      OpenSetupPath();
      return true;
    });
  }
}

void TabAssetSetup::OpenSetupPath() {
  if (window() == nullptr) return;
  // The weak token expires if the page goes away first, so a late answer never reaches a freed
  // page.
  std::weak_ptr<char> alive = AliveToken();
  SetupPathForm::Show(window()->global(), *context(), window(), [this, alive](int result) {
    if (!alive.expired()) OnSetupPathDone(result);
  });
}

void TabAssetSetup::OnSetupPathDone(int result) {
  // A 0 answer stops here, but the path may still have changed, because the form saves each pick
  // at once.
  if (result == 0) return;
  LauncherContext& launcher = *context();
  (void)CreateFolders(launcher.settings().gamePath);
  launcher.CheckGame(false);
  SendGameButtonEvents(launcher, GameAction::kInstall);
}

void TabAssetSetup::Release() { path_ = nullptr; }

void TabAssetSetup::Refresh() {
  if (title_ != nullptr) title_->SetTextId(kTextSetPath, true);
  if (path_ != nullptr && context() != nullptr) path_->SetText(context()->settings().gamePath);
}

}  // namespace zrn::ui
