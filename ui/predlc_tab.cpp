/*
 * Holds what every pre-download page shares. ReportStatus sends the game whatever status the
 * page's override of GameStatus returns. Busy tells whether an update step blocks the panel, and
 * ShowBusyNotice explains that block in a message box. SwitchClass records the last skin class
 * given to a button so the panel can read it.
 */
#include "ui/predlc_tab.h"

#include "app/launcher_context.h"
#include "kit/ui/button.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/window.h"
#include "states/state_names.h"
#include "ui/pre_download_names.h"
#include "ui/ui_names.h"

namespace zrn::ui::MainComponents {

int64_t TabPreDlc::GameStatus() const { return kGameStatusNone; }

void TabPreDlc::ReportStatus() { context_.NotifyGame(kMsgPreDownloadStatus, 0, GameStatus()); }

// Pages check this before starting or toggling, so a running update step always wins over the
// pre-download.
bool TabPreDlc::Busy() const { return context_.chainSnapshot().UpdateStepRunning(); }

void TabPreDlc::ShowBusyNotice() {
  states::DialogRequest request;
  request.title = kTextErrorNotice;
  request.content = kTextDlcOccupied;
  request.yesButton = kTextConfirm;
  context_.ShowMessageBox(std::move(request));
}

std::string TabPreDlc::Text(const std::string& id) const {
  // A page not yet placed in a window has no text table and gets an empty string.
  return window() != nullptr ? window()->global().GetText(id) : std::string();
}

void TabPreDlc::SwitchClass(kit::ui::Button* button, const std::string& className) {
  if (button == nullptr) return;
  button->SetClass(className, true);
  // The class is recorded only when a button was given, so a missing button leaves the previous
  // value.
  buttonClass_ = className;
}

}  // namespace zrn::ui::MainComponents
