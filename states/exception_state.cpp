/*
 * Copies a failed state's error and shows it with cancel and retry buttons.
 */
#include "states/exception_state.h"

namespace zrn::states {

ExceptionState::ExceptionState(StateHost& host, const State& failed) : State(host, kGameMode) {
  errorCode_ = failed.errorCode();
  errorText_ = failed.errorText();
  errorDetail_ = failed.errorDetail();
  result_ = kFailed;
}

void ExceptionState::Enter(State* /*previous*/) {
  host_.NotifyUi(kMsgRefreshMainWindow, 0, 0);
  // The callback captures the host, not this state; only a yes answer calls CheckGame(true).
  StateHost* host = &host_;
  ShowError(kStrCancel, kStrRetry, [host](int32_t answer) {
    if (answer == kAnswerYes) host->CheckGame(true);
  });
}

}  // namespace zrn::states
