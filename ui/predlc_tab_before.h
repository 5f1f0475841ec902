// Page 1 of the pre-download panel: the offer. Its button (or a click on its
// hint) starts the pre-download: through the confirmation window the first
// time, at once when a started one is to be continued. UI thread.
#pragma once

#include "ui/predlc_tab.h"

namespace kit::ui {
class Box;
class Label;
}  // namespace kit::ui

namespace zrn::ui::MainComponents {

class TabPreDlcBefore : public TabPreDlc {
 public:
  using TabPreDlc::TabPreDlc;

  void Initialise() override;
  void Release() override;
  void Refresh(int32_t code) override;
  [[nodiscard]] int64_t GameStatus() const override;

  // The button's action (also a click on the hint).
  void Start();

 private:
  void OnConfirmed(bool confirmed);
  void StartNow(bool sendRecord);

  kit::ui::Button* button_ = nullptr;
  kit::ui::Box* hint_ = nullptr;
  kit::ui::Label* info_ = nullptr;
};

}  // namespace zrn::ui::MainComponents
