// The install-path page: where the game will go and the button that opens
// the install-path window; its OK starts the install. UI thread.
#pragma once

#include "kit/ui/button.h"
#include "ui/tab_asset.h"

namespace zrn::ui {

class TabAssetSetup : public TabAsset {
 public:
  void Initialise(LauncherContext& context) override;
  void Release() override;
  void Refresh() override;

 private:
  void OpenSetupPath();
  void OnSetupPathDone(int result);

  kit::ui::Label* title_ = nullptr;
  kit::ui::Label* path_ = nullptr;
};

}  // namespace zrn::ui
