/*
 * Turns the states' dialog requests into message and option boxes owned by the main window. Each
 * request is copied into the box's own request type, and its callback is wrapped so that the box's
 * answer reaches the caller in the caller's terms. Without a main window the request is dropped
 * and its callback never runs.
 */
#include "ui/dialog_service.h"

#include "kit/ui/global_manager.h"
#include "ui/msg_box.h"
#include "ui/options_box.h"

namespace zrn::ui {

void DialogService::ShowMessageBox(states::DialogRequest request) {
  kit::ui::Window* owner = mainWindow_ ? mainWindow_() : nullptr;
  if (owner == nullptr) return;
  MsgBoxRequest box;
  box.title = TextSlot::FromEither(request.title);
  box.content = TextSlot::FromEither(request.content);
  if (request.withDetail) box.detail = TextSlot{"", request.detail};
  box.no = TextSlot::FromEither(request.noButton);
  box.yes = TextSlot::FromEither(request.yesButton);
  box.exchangeLooks = request.exchangeLooks;
  if (request.callback) {
    box.answer = [callback = std::move(request.callback)](int answer) {
      // Any answer other than MsgBox::kYes reaches the caller as states::kAnswerNo.
      callback(answer == MsgBox::kYes ? states::kAnswerYes : states::kAnswerNo);
    };
  }
  MsgBox::Show(global_, owner, std::move(box));
}

void DialogService::ShowOptionsBox(const std::string& content, const std::string& groupName,
                                   const std::vector<std::string>& options, const std::string& okButton,
                                   std::function<void(int32_t)> callback) {
  kit::ui::Window* owner = mainWindow_ ? mainWindow_() : nullptr;
  if (owner == nullptr) return;
  OptionsBoxRequest box;
  box.content = TextSlot::Id(content);
  box.group = groupName;
  for (const std::string& option : options) box.options.push_back(TextSlot::Id(option));
  // The first option is always preselected, whatever the caller passed.
  box.preselected = 0;
  box.ok = TextSlot::Id(okButton);
  // An empty callback leaves the box without an answer function.
  if (callback) box.answer = [callback = std::move(callback)](int answer) { callback(answer); };
  OptionsBox::Show(global_, owner, std::move(box));
}

}  // namespace zrn::ui
