/*
 * Fills the check page from step-progress messages: Initialise finds its label and bar and clears
 * them, and ShowStepProgress updates both.
 */
#include "ui/tab_asset_check.h"

#include "ui/ui_text.h"

namespace zrn::ui {

void TabAssetCheck::Initialise(LauncherContext& context) {
  TabAsset::Initialise(context);
  text_ = dynamic_cast<kit::ui::Label*>(FindControl("text_check_asset"));
  progress_ = dynamic_cast<kit::ui::Progress*>(FindControl("progress"));
  if (text_ != nullptr) text_->SetText("");
  if (progress_ != nullptr) progress_->SetValue(0);
}

void TabAssetCheck::Release() { text_ = nullptr; }

void TabAssetCheck::ShowStepProgress(int64_t counts, int64_t percent) {
  if (text_ != nullptr) {
    const auto packed = static_cast<uint32_t>(counts);
    // The low 16 bits are the first count and the high 16 bits the second: 0x00050002 shows
    // "(2/5)", while zero shows no text.
    text_->SetText(packed != 0 ? CutText(Printf("(%d/%d)", static_cast<int>(packed & 0xFFFF),
                                                static_cast<int>(packed >> 16)), kTextLimit)
                               : std::string());
  }
  if (progress_ != nullptr) progress_->SetValue(static_cast<double>(percent));
}

}  // namespace zrn::ui
