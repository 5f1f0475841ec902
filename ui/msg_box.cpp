/*
 * Fills the message box from a MsgBoxRequest and turns every way of closing into AnswerWith: kYes
 * for the yes button, kNo for the no and close buttons, Escape and the system close. An empty yes
 * or no text hides its button, and AfterShow may swap the two buttons' looks.
 */
#include "ui/msg_box.h"

#include "kit/base/thread_check.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/button.h"
#include "kit/ui/ui_constants.h"
#include "ui/ui_names.h"

namespace zrn::ui {

using kit::ui::Button;
using kit::ui::ControlState;
using kit::ui::EventArgs;
using kit::ui::Label;

MsgBox::MsgBox(kit::ui::GlobalManager& global, MsgBoxRequest request)
    : DialogForm(global), request_(std::move(request)) {}

MsgBox* MsgBox::Show(kit::ui::GlobalManager& global, kit::ui::Window* owner, MsgBoxRequest request) {
  // The answer is taken out of the request first, so the box keeps none. Reading it inside the
  // same call that moves request would depend on the unspecified order in which arguments are
  // evaluated.
  Answer answer = std::move(request.answer);
  return Open(std::make_unique<MsgBox>(global, std::move(request)), owner, std::move(answer));
}

std::string MsgBox::className() const { return kMsgBoxClass; }
std::string MsgBox::skinFolder() const { return kMsgBoxFolder; }

void MsgBox::InitWindow() {
  ZRN_ASSERT_ON_THREAD(kit::kThreadUi);
  if (auto* root = dynamic_cast<kit::ui::Box*>(this->root())) {
    // One bubbled handler on the root sees every child's click and marks each one handled; names
    // other than the three buttons do nothing.
    root->AttachBubbledEvent(kit::ui::EventType::kClick, [this](const EventArgs& args) {
      const std::string& name = args.sender->name();
      if (name == "btn_yes") AnswerWith(kYes);
      else if (name == "btn_no" || name == "btn_close") AnswerWith(kNo);
      return true;
    });
  }
  request_.title.ApplyTo(Find<Label>("title"));
  request_.content.ApplyTo(Find<Label>("content"));
  request_.detail.ApplyTo(Find<Label>("detail"));
  SetUpButtons();
}

void MsgBox::SetUpButtons() {
  yes_ = Find<Button>("btn_yes");
  no_ = Find<Button>("btn_no");
  // If either button is missing, neither gets its text, and ExchangeLooks later returns early.
  if (yes_ == nullptr || no_ == nullptr) return;
  request_.yes.ApplyTo(yes_);
  request_.no.ApplyTo(no_);
  yes_->SetFadeVisible(!request_.yes.empty());
  no_->SetFadeVisible(!request_.no.empty());
  SetFocus(request_.yes.empty() ? no_ : yes_);
}

void MsgBox::AfterShow() {
  if (request_.exchangeLooks) ExchangeLooks();
}

void MsgBox::ExchangeLooks() {
  if (yes_ == nullptr || no_ == nullptr) return;
  // Swaps through a copy, state by state, so each state's image and text colour change places
  // between the two buttons.
  for (int index = 0; index < kit::ui::kControlStateCount; ++index) {
    const auto state = static_cast<ControlState>(index);
    const std::string yesImage = yes_->StateImage(state);
    yes_->SetStateImage(state, no_->StateImage(state));
    no_->SetStateImage(state, yesImage);
    const std::string yesColor = yes_->StateTextColor(state);
    yes_->SetStateTextColor(state, no_->StateTextColor(state));
    no_->SetStateTextColor(state, yesColor);
  }
  yes_->Invalidate();
  no_->Invalidate();
}

bool MsgBox::OnKeyDown(kit::ui::Key key) {
  // Other keys return false and go on to the default handling.
  if (key != kit::ui::Key::kEscape) return false;
  AnswerWith(kNo);
  return true;
}

void MsgBox::OnSysCommand(int command) {
  if (command == kit::ui::kSysCommandClose) {
    AnswerWith(kNo);
  } else {
    DialogForm::OnSysCommand(command);
  }
}

}  // namespace zrn::ui
