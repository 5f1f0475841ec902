// Page 3 of the pre-download panel: the next release is complete. UI thread.
#pragma once

#include "ui/predlc_tab.h"

namespace kit::ui {
class Label;
}  // namespace kit::ui

namespace zrn::ui::MainComponents {

class TabPreDlcFinish : public TabPreDlc {
 public:
  using TabPreDlc::TabPreDlc;

  void Initialise() override;
  void Release() override { info_ = nullptr; }
  void Refresh(int32_t code) override;
  [[nodiscard]] int64_t GameStatus() const override;

 private:
  kit::ui::Label* info_ = nullptr;
};

}  // namespace zrn::ui::MainComponents
