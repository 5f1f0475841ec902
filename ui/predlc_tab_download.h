// Page 2 of the pre-download panel: the running pre-download with its title
// (checking, downloading with animated dots, paused), percentage, progress
// bar, pause/continue button and the hover popup with size, time and speed.
// Keeps the last numbers for the game's queries. UI thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/predlc_tab.h"

namespace kit::ui {
class Box;
class Label;
class Progress;
}  // namespace kit::ui

namespace zrn::ui {
class PreDlcPopupForm;
}  // namespace zrn::ui

namespace zrn::ui::MainComponents {

class TabPreDlcDownload : public TabPreDlc {
 public:
  using TabPreDlc::TabPreDlc;
  ~TabPreDlcDownload() override;

  void Initialise() override;
  void Release() override;
  void Refresh(int32_t code) override;
  [[nodiscard]] int64_t GameStatus() const override;

  // The button's action: pause or resume, or start again.
  void TogglePause();
  // 2130: the transfer engine paused (true) or resumed.
  void ShowPaused(bool paused);
  // 2129: total bytes and bytes done.
  void ShowProgress(int64_t total, int64_t done);
  // 2128: remaining seconds and speed in bytes per second.
  void ShowSpeed(int64_t seconds, uint64_t speed);
  // 2425: the next frame of the title's dots.
  void AnimateTitle();
  // Pointer over the hint; the popup closes on leaving and on the tick.
  void OpenPopup();
  void ClosePopup();

  // 2528 and 2530 answers: (total, done) and (seconds, speed).
  void AnswerBytes();
  void AnswerSpeed();

  int32_t code() const { return code_; }
  int64_t total() const { return total_; }
  int64_t done() const { return done_; }
  const std::string& sizeText() const { return sizeText_; }
  const std::string& timeText() const { return timeText_; }
  const std::string& speedText() const { return speedText_; }
  [[nodiscard]] PreDlcPopupForm* popup() const;

  // "%d%%" of the integer percentage ("%%%d" in Turkish).
  [[nodiscard]] static std::string PercentText(int64_t total, int64_t done, bool signFirst);
  // The speed as a size text followed by "/S".
  [[nodiscard]] static std::string SpeedText(uint64_t speed);

 private:
  [[nodiscard]] bool Stopped() const;
  void DrawPercent();
  void ChooseLook();
  void ResetTimeAndSpeed();
  void SetTitle(const std::string& id, const std::string& suffix = "");
  [[nodiscard]] const char* RunningTitleId() const;

  kit::ui::Button* button_ = nullptr;
  kit::ui::Box* hint_ = nullptr;
  kit::ui::Label* title_ = nullptr;
  kit::ui::Label* info_ = nullptr;
  kit::ui::Progress* progress_ = nullptr;
  int32_t code_ = 0;
  int32_t savedCode_ = 0;
  int64_t total_ = 0;
  int64_t done_ = 0;
  int64_t seconds_ = 0;
  uint64_t speed_ = 0;
  std::string sizeText_;
  std::string timeText_;
  std::string speedText_;
  int dots_ = 0;
  PreDlcPopupForm* popup_ = nullptr;
};

}  // namespace zrn::ui::MainComponents
