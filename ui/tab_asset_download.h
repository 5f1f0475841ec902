// The download page: what is downloaded (done/total with the percentage),
// the speed, the time left, a progress bar and the pause/continue button.
// Keeps the last numbers so the page shows them again while paused. UI thread.
#pragma once

#include <cstdint>

#include "kit/ui/button.h"
#include "kit/ui/progress.h"
#include "ui/tab_asset.h"

namespace zrn::ui {

class TabAssetDownload : public TabAsset {
 public:
  void Initialise(LauncherContext& context) override;
  void Release() override;
  void Refresh() override;
  void ShowStepProgress(int64_t counts, int64_t percent) override;

  // 2129: total bytes and bytes done.
  void ShowProgress(int64_t total, int64_t done);
  // 2128: speed in bytes per second and remaining seconds.
  void ShowSpeed(uint64_t speed, int64_t seconds);
  // 2130: paused or resumed.
  void ShowPaused(bool paused);

 private:
  void DrawInfo();
  void DrawSpeed();
  void DrawTime();
  [[nodiscard]] std::string Text(const char* id) const;

  kit::ui::Label* info_ = nullptr;
  kit::ui::Label* time_ = nullptr;
  kit::ui::Label* speedLabel_ = nullptr;
  kit::ui::Progress* progress_ = nullptr;
  kit::ui::Button* control_ = nullptr;
  int64_t total_ = 0;
  int64_t done_ = 0;
  uint64_t speed_ = 0;
  int64_t seconds_ = 0;
};

}  // namespace zrn::ui
