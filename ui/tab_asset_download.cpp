/*
 * Shows download progress on its page. The three Show methods store the latest totals, speed and
 * remaining time in members and redraw the labels, so Refresh can redraw the kept numbers while
 * transfers are paused. A click on the pause button disables it and asks the context to toggle;
 * ShowPaused enables it again and swaps its skin class.
 */
#include "ui/tab_asset_download.h"

#include "app/launcher_context.h"
#include "config/language_table.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/window.h"
#include "ui/ui_names.h"
#include "ui/ui_text.h"

namespace zrn::ui {

namespace {

constexpr char kZeroSpeed[] = "0.00KB";

}  // namespace

void TabAssetDownload::Initialise(LauncherContext& context) {
  TabAsset::Initialise(context);
  // The kept numbers restart from zero each time the page is initialised, so DrawInfo draws
  // nothing until ShowProgress reports a total.
  total_ = done_ = 0;
  speed_ = 0;
  seconds_ = 0;
  info_ = dynamic_cast<kit::ui::Label*>(FindControl("text_download_info"));
  time_ = dynamic_cast<kit::ui::Label*>(FindControl("text_download_time"));
  speedLabel_ = dynamic_cast<kit::ui::Label*>(FindControl("text_download_speed"));
  progress_ = dynamic_cast<kit::ui::Progress*>(FindControl("progress"));
  control_ = dynamic_cast<kit::ui::Button*>(FindControl("btn_download_ctrl"));
  for (kit::ui::Label* label : {info_, time_, speedLabel_}) {
    if (label != nullptr) label->SetText("");
  }
  if (progress_ != nullptr) progress_->SetValue(0);
  if (control_ != nullptr) {
    control_->AttachClick([this](const kit::ui::EventArgs& args) {
      if (args.sender != control_) return true;
      // The button stays disabled until ShowPaused reports the new state, so a second click cannot
      // toggle again before that.
      control_->SetEnabled(false);
      this->context()->TogglePause();
      return true;
    });
  }
}

void TabAssetDownload::Release() {
  info_ = time_ = speedLabel_ = nullptr;
  progress_ = nullptr;
  control_ = nullptr;
}

void TabAssetDownload::Refresh() {
  if (info_ != nullptr) info_->SetText(" ");
  if (speedLabel_ != nullptr) speedLabel_->SetText("");
  if (time_ != nullptr) time_->SetTextId(kTextWaiting, true);
  if (control_ != nullptr) control_->SetFadeVisible(true);
  // While paused, the last kept numbers are drawn over the placeholders just set.
  if (context() != nullptr && context()->transfersPaused()) {
    DrawInfo();
    DrawSpeed();
    DrawTime();
  }
}

void TabAssetDownload::ShowProgress(int64_t total, int64_t done) {
  // A done count above the total is dropped whole, and the previous numbers are kept.
  if (total < done) return;
  total_ = total;
  done_ = done;
  DrawInfo();
  if (progress_ == nullptr) return;
  // 512 of 2048 bytes gives 25; a zero total fills the bar, so 0 of 0 gives 100.
  const float ratio = total > 0 ? static_cast<float>(done) / static_cast<float>(total) : 1.0f;
  progress_->SetValue(100.0f * ratio);
}

void TabAssetDownload::ShowSpeed(uint64_t speed, int64_t seconds) {
  speed_ = speed;
  seconds_ = seconds;
  DrawInfo();
  DrawSpeed();
  DrawTime();
}

void TabAssetDownload::ShowPaused(bool paused) {
  if (control_ == nullptr) return;
  control_->SetEnabled(true);
  control_->SetClass(paused ? kClassContinue : kClassPause, true);
  // Paused shows a speed of 0.00KB without changing speed_.
  if (paused && speedLabel_ != nullptr) speedLabel_->SetText(FillText(Text(kTextDownloadSpeed), {kZeroSpeed}));
}

void TabAssetDownload::ShowStepProgress(int64_t counts, int64_t percent) {
  (void)counts;
  // Step progress hides the pause button and drives only the bar; the counts are not shown on this
  // page.
  if (control_ != nullptr) control_->SetFadeVisible(false);
  if (progress_ != nullptr) progress_->SetValue(static_cast<double>(percent));
}

void TabAssetDownload::DrawInfo() {
  // Nothing is drawn until a positive total is known, which also keeps the division below from
  // dividing by zero.
  if (info_ == nullptr || total_ <= 0) return;
  const float percent = 100.0f * (static_cast<float>(done_) / static_cast<float>(total_));
  const bool signFirst = PercentSignFirst(LanguageIndex(window()->global().language()));
  // The language decides where the sign goes, so 25% gives "%25.00" or "25.00%"; 512 MiB of 2 GiB
  // then adds " (512.00M/ 2.00G)".
  const std::string inner = signFirst ? Printf("%%%5.2f", static_cast<double>(percent))
                                      : Printf("%5.2f%%", static_cast<double>(percent));
  const std::string sizes = " (" + SizeText(static_cast<double>(done_)) + "/" + SizeText(static_cast<double>(total_)) + ")";
  const bool launcher = context() != nullptr && context()->chainSnapshot().launcherChain();
  // A launcher chain uses the launcher download text, and any other chain uses the asset one.
  info_->SetText(FillText(Text(launcher ? kTextDownloadLauncher : kTextDownloadAsset), {inner + sizes}));
}

void TabAssetDownload::DrawSpeed() {
  if (speedLabel_ == nullptr) return;
  speedLabel_->SetText(FillText(Text(kTextDownloadSpeed), {SizeText(static_cast<double>(speed_))}));
}

void TabAssetDownload::DrawTime() {
  if (time_ == nullptr) return;
  time_->SetText(FillText(Text(kTextDownloadTime), {ClockText(seconds_)}));
}

std::string TabAssetDownload::Text(const char* id) const {
  // Without a window there is no kit to ask, and the text is empty.
  return window() != nullptr ? window()->global().GetText(id) : std::string();
}

}  // namespace zrn::ui
