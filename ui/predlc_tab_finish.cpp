/*
 * Finished page: Initialise caches the info label and draws once, and every refresh shows the same
 * completion text whatever its code.
 */
#include "ui/predlc_tab_finish.h"

#include "kit/ui/label.h"
#include "ui/pre_download_names.h"

namespace zrn::ui::MainComponents {

void TabPreDlcFinish::Initialise() {
  info_ = FindIn<kit::ui::Label>(kCtrlInfo);
  Refresh(kCodeChecking);
}

void TabPreDlcFinish::Refresh(int32_t /*code*/) {
  // The code is ignored, so the finished text is drawn again on every refresh.
  if (info_ != nullptr) info_->SetTextId(kTextPreDlcFinish, true);
}

int64_t TabPreDlcFinish::GameStatus() const { return kGameStatusComplete; }

}  // namespace zrn::ui::MainComponents
