/*
 * Presents a dialog modally and delivers at most one answer to its callback.
 */
#include "ui/dialog_form.h"

#include "kit/base/thread_manager.h"
#include "ui/ui_names.h"
#include "ui/window_title.h"

namespace zrn::ui {

std::string DialogForm::skinFile() const { return kSkinFile; }

void DialogForm::Present(Answer answer) {
  answer_ = std::move(answer);
  SetTitle(CaptionTitle(*this));
  Center();
  ShowModal();
  AfterShow();
}

void DialogForm::AnswerWith(int value) {
  if (closing()) return;
  // The callback is moved out before Close, so a repeated answer or a later Dismiss finds nothing
  // to call.
  Answer answer = std::move(answer_);
  Close(0);
  if (answer) kit::ThreadManager::PostTask(kit::kThreadUi, [answer, value] { answer(value); });
}

void DialogForm::Dismiss() {
  answer_ = nullptr;
  Close(0);
}

}  // namespace zrn::ui
