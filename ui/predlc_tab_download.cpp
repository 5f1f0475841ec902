/*
 * Running pre-download page. Refresh and ShowPaused set the current and saved codes, then pick the
 * button class and title. ShowProgress and ShowSpeed store the numbers and texts used by the
 * percent label, the progress bar and the hover popup. AnswerBytes and AnswerSpeed send those
 * stored numbers back to the game. The popup pointer is a raw pointer that popup() checks against
 * the global window stack before each use.
 */
#include "ui/predlc_tab_download.h"

#include "app/launcher_context.h"
#include "config/language_table.h"
#include "kit/ui/box.h"
#include "kit/ui/button.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/label.h"
#include "kit/ui/progress.h"
#include "kit/ui/window.h"
#include "ui/pre_download_names.h"
#include "ui/predlc_popup_form.h"
#include "ui/ui_names.h"
#include "ui/ui_text.h"

namespace zrn::ui::MainComponents {

namespace {

// AnimateTitle indexes this with dots_ modulo kDotFrames, so both must stay the same length.
constexpr const char* kDots[] = {"", ".", "..", "..."};
constexpr int kDotFrames = 4;

std::string Limited(const std::string& text) { return CutText(text, kPreDlcTextLimit); }

}  // namespace

TabPreDlcDownload::~TabPreDlcDownload() = default;

void TabPreDlcDownload::Initialise() {
  button_ = FindIn<kit::ui::Button>(kCtrlButton);
  hint_ = FindIn<kit::ui::Box>(kCtrlHint);
  title_ = FindIn<kit::ui::Label>(kCtrlTitle);
  info_ = FindIn<kit::ui::Label>(kCtrlInfo);
  progress_ = FindIn<kit::ui::Progress>(kCtrlProgress);
  // Resetting the texts here means a popup opened before any report shows the initial values.
  sizeText_ = kInitialSizeText;
  timeText_ = kInitialTimeText;
  speedText_ = kInitialSpeedText;
  SetTitle(kTextCheckAsset);
  if (info_ != nullptr) info_->SetText("");
  // The bar starts empty. The percent label stays blank until a positive total arrives.
  if (progress_ != nullptr) progress_->SetValue(0);
  if (button_ != nullptr) {
    button_->AttachClick([this](const kit::ui::EventArgs&) {
      TogglePause();
      return true;
    });
  }
  // Without a hint no popup handling is attached, so the page works without a popup.
  if (hint_ == nullptr) return;
  // The child labels do not take the pointer, so enter and leave events belong to the box alone.
  hint_->SetMouseChildEnabled(false);
  hint_->AttachClick([this](const kit::ui::EventArgs&) {
    if (button_ != nullptr) button_->Activate();
    return true;
  });
  hint_->AttachEvent(kit::ui::EventType::kMouseEnter, [this](const kit::ui::EventArgs&) {
    OpenPopup();
    return true;
  });
  hint_->AttachEvent(kit::ui::EventType::kMouseLeave, [this](const kit::ui::EventArgs&) {
    ClosePopup();
    return true;
  });
}

void TabPreDlcDownload::Release() {
  // The popup is closed before the controls are dropped, and both codes and the dot frame go back
  // to zero for the next Initialise.
  ClosePopup();
  button_ = nullptr;
  hint_ = nullptr;
  title_ = nullptr;
  info_ = nullptr;
  progress_ = nullptr;
  code_ = savedCode_ = 0;
  dots_ = 0;
}

void TabPreDlcDownload::Refresh(int32_t code) {
  if (code == kCodePaused) {
    // A pause clears the time and speed texts and sets both codes, so a later resume through
    // ShowPaused keeps the paused code.
    ResetTimeAndSpeed();
    code_ = savedCode_ = kCodePaused;
    if (button_ != nullptr) button_->SetEnabled(true);
  } else if (code == kCodeRedraw) {
    // A redraw only re-renders the percent text and leaves both codes unchanged; the look is still
    // chosen again below.
    DrawPercent();
  } else {
    // Any other code becomes both the current and the saved code, and the button is usable again
    // after TogglePause disabled it.
    code_ = savedCode_ = code;
    if (button_ != nullptr) button_->SetEnabled(true);
  }
  ChooseLook();
}

int64_t TabPreDlcDownload::GameStatus() const { return Stopped() ? kGameStatusPaused : kGameStatusRunning; }

// The page counts as stopped when an update step runs, when transfers are paused, or when the code
// is negative.
bool TabPreDlcDownload::Stopped() const { return Busy() || context().transfersPaused() || code_ < 0; }

const char* TabPreDlcDownload::RunningTitleId() const {
  // Every code except the checking code shows the downloading title.
  return code_ != kCodeChecking ? kTextPreDlcDownload : kTextCheckAsset;
}

void TabPreDlcDownload::ChooseLook() {
  if (Stopped()) {
    SwitchClass(button_, kClassContinuePreDlc);
    SetTitle(kTextPreDlcPause);
  } else {
    SwitchClass(button_, kClassPausePreDlc);
    SetTitle(RunningTitleId());
  }
}

void TabPreDlcDownload::TogglePause() {
  if (Busy()) {
    ShowBusyNotice();
    return;
  }
  // The button stays disabled until Refresh or ShowPaused re-enables it.
  if (button_ != nullptr) button_->SetEnabled(false);
  const ChainSnapshot chain = context().chainSnapshot();
  // Only a pre-download in its downloading phase is paused or resumed. In any other state, or with
  // none running, a new request is sent with true.
  if (chain.preDownloading && chain.preDownloadPhase == kPhaseDownloading) {
    context().TogglePause();  // the outcome comes back as 2130
  } else {
    context().RequestPreDownload(true);
  }
}

void TabPreDlcDownload::ShowPaused(bool paused) {
  // The context's paused flag follows the engine's transfer state, not the `paused` argument.
  context().SetPreDownloadPaused(context().transfersPaused());
  if (button_ != nullptr) button_->SetEnabled(true);
  if (paused) {
    SwitchClass(button_, kClassContinuePreDlc);
    // The code from before the pause is kept so that resuming restores it.
    savedCode_ = code_;
    code_ = kCodePaused;
    SetTitle(kTextPreDlcPause);
    ResetTimeAndSpeed();
    context().NotifyGame(kMsgPreDownloadStatus, 0, kGameStatusPaused);
  } else {
    SwitchClass(button_, kClassPausePreDlc);
    code_ = savedCode_;
    SetTitle(RunningTitleId());
    context().NotifyGame(kMsgPreDownloadStatus, 0, kGameStatusRunning);
  }
}

void TabPreDlcDownload::ShowProgress(int64_t total, int64_t done) {
  // More done than the total is a stale report: keep the last good numbers.
  if (total < done) return;
  total_ = total;
  done_ = done;
  // Example: done 1.5 MB of total 3 MB gives "(1.5 MB/3 MB)" in whatever form SizeText writes, cut
  // to the page's text limit.
  sizeText_ = Limited(Printf("(%s/%s)", SizeText(static_cast<double>(done)).c_str(),
                             SizeText(static_cast<double>(total)).c_str()));
  DrawPercent();
  if (progress_ != nullptr) {
    // A zero total counts as complete (ratio 1, full bar). Example: total 200, done 50 gives ratio
    // 0.25 and a bar value of 25.
    const float ratio = total >= 1 ? static_cast<float>(done) / static_cast<float>(total) : 1.0f;
    progress_->SetValue(100.0f * ratio);
  }
  if (PreDlcPopupForm* open = popup()) open->SetSize(sizeText_);
}

std::string TabPreDlcDownload::PercentText(int64_t total, int64_t done, bool signFirst) {
  // The percentage is truncated toward zero, so 199 of 200 gives 99. DrawPercent only calls this
  // with a positive total.
  const auto percent = static_cast<int>(100.0f * static_cast<float>(done) / static_cast<float>(total));
  return signFirst ? Printf("%%%d", percent) : Printf("%d%%", percent);
}

void TabPreDlcDownload::DrawPercent() {
  // Nothing is drawn until a positive total has been stored or while the page is outside a window.
  if (info_ == nullptr || total_ <= 0 || window() == nullptr) return;
  // The current language decides whether the percent sign comes before or after the number.
  info_->SetText(PercentText(total_, done_, PercentSignFirst(LanguageIndex(window()->global().language()))));
}

std::string TabPreDlcDownload::SpeedText(uint64_t speed) {
  return Limited(SizeText(static_cast<double>(speed)) + "/S");
}

void TabPreDlcDownload::ShowSpeed(int64_t seconds, uint64_t speed) {
  seconds_ = seconds;
  speed_ = speed;
  // The stored raw values answer the game's queries, and the cut texts feed the popup.
  timeText_ = Limited(ClockText(seconds));
  speedText_ = SpeedText(speed);
  if (PreDlcPopupForm* open = popup()) {
    open->SetTime(timeText_);
    open->SetSpeed(speedText_);
  }
}

void TabPreDlcDownload::ResetTimeAndSpeed() {
  timeText_ = kInitialTimeText;
  speedText_ = kInitialSpeedText;
  if (PreDlcPopupForm* open = popup()) {
    open->SetTime(timeText_);
    open->SetSpeed(speedText_);
  }
}

void TabPreDlcDownload::AnimateTitle() {
  // A stopped page keeps its fixed paused title without dots.
  if (Stopped()) return;
  // The frame cycles 0, 1, 2, 3, 0, giving suffixes of no dot to three dots.
  dots_ = (dots_ + 1) % kDotFrames;
  SetTitle(RunningTitleId(), kDots[dots_]);
}

void TabPreDlcDownload::SetTitle(const std::string& id, const std::string& suffix) {
  if (title_ != nullptr) title_->SetText(Text(id) + suffix);
}

void TabPreDlcDownload::AnswerBytes() { context().NotifyGame(kMsgPreDownloadBytes, total_, done_); }

void TabPreDlcDownload::AnswerSpeed() {
  // A stopped page reports zeros instead of the last speed and time it received.
  if (Stopped()) {
    context().NotifyGame(kMsgPreDownloadSpeed, 0, 0);
    return;
  }
  context().NotifyGame(kMsgPreDownloadSpeed, seconds_, speed_);
}

PreDlcPopupForm* TabPreDlcDownload::popup() const {
  // The pointer may name a popup closed elsewhere. It is returned only while that window is still
  // in the global stack and is not closing.
  if (popup_ == nullptr || window() == nullptr) return nullptr;
  const kit::ui::WindowStack& stack = window()->global().windows();
  return stack.Contains(popup_) && !popup_->closing() ? popup_ : nullptr;
}

void TabPreDlcDownload::OpenPopup() {
  // Only one popup can be open at a time; entering again while one is shown does nothing.
  if (popup() != nullptr || window() == nullptr) return;
  kit::ui::GlobalManager& global = window()->global();
  kit::ui::Window* main = global.windows().FindByClassName(kMainFormClass);
  if (main == nullptr) return;
  // The panel's top is taken from the parent container's position, or from the page's own position
  // when it has no parent.
  const int panelTop = parent() != nullptr ? parent()->pos().top : pos().top;
  popup_ = PreDlcPopupForm::Open(global, *main, panelTop);
  if (popup_ == nullptr) return;
  popup_->SetSize(sizeText_);
  popup_->SetTime(timeText_);
  popup_->SetSpeed(speedText_);
}

void TabPreDlcDownload::ClosePopup() {
  if (PreDlcPopupForm* open = popup()) open->Close(0);
  // The pointer is cleared even when popup() found the window already gone.
  popup_ = nullptr;
}

}  // namespace zrn::ui::MainComponents
