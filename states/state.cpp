/*
 * Shared failure handling of the states. Fail records the code and the cut texts and marks the
 * result failed, ErrorDetailText joins them into one line, ShowError reports that line as an
 * exception event and shows it in the error box, and HandOverFailure picks the successor by mode.
 */
#include "states/state.h"

#include "states/enter_game_state.h"
#include "states/exception_state.h"
#include "transfer/error_detail.h"

namespace zrn::states {

void State::ShowError(const std::string& noButton, const std::string& yesButton, DialogCallback callback) {
  const std::string detail = ErrorDetailText();
  host_.SendLauncherEvent(detail, "", "", kEventException, "", true);
  DialogRequest request;
  request.title = kStrErrorNotice;
  // Servers the settings rule out are named as the cause, not as an error to retry.
  request.content = host_.Text(transfers().MirrorsLostToPlainHttp() ? kStrErrorPlainHttp : kStrErrorUpdate);
  request.detail = detail;
  request.withDetail = true;
  request.noButton = noButton;
  request.yesButton = yesButton;
  request.callback = std::move(callback);
  host_.ShowMessageBox(std::move(request));
}

std::string State::ErrorDetailText() const {
  std::string detail;
  // Code 404, text "Load failed" and detail "x" give "404\nLoad failed(x)"; a zero code adds no
  // line.
  if (errorCode_ != 0) detail = std::to_string(errorCode_) + "\n";
  detail += errorText_;
  if (!errorDetail_.empty()) detail += "(" + errorDetail_ + ")";
  return detail;
}

void State::Fail(int32_t code, const std::string& text, const std::string& detail) {
  result_ = kFailed;
  errorCode_ = code;
  errorText_ = CutErrorDetail(text);
  errorDetail_ = CutErrorDetail(detail);
}

void State::HandOverFailure() {
  if (gameMode()) {
    host_.SetState(std::make_unique<ExceptionState>(host_, *this));
  } else {
    // Launcher mode shows no box and goes on to rest.
    host_.SetState(std::make_unique<EnterGameState>(host_));
  }
}

}  // namespace zrn::states
