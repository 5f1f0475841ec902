// The check page: "(n/m)" of the files checked or applied and a progress
// bar, shown while a chain prepares, asks the servers or compares versions.
// UI thread.
#pragma once

#include "kit/ui/progress.h"
#include "ui/tab_asset.h"

namespace zrn::ui {

class TabAssetCheck : public TabAsset {
 public:
  void Initialise(LauncherContext& context) override;
  void Release() override;
  void ShowStepProgress(int64_t counts, int64_t percent) override;

 private:
  kit::ui::Label* text_ = nullptr;
  kit::ui::Progress* progress_ = nullptr;
};

}  // namespace zrn::ui
