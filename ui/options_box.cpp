/*
 * Fills the option box with one radio Option per request text, all in a single group, and keeps
 * the current choice in selected_, which starts at preselected. OK and the system close answer
 * that index through AnswerWith; the close button and Escape call Dismiss instead.
 */
#include "ui/options_box.h"

#include <cstdlib>

#include "kit/base/thread_check.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/button.h"
#include "kit/ui/option.h"
#include "kit/ui/ui_constants.h"
#include "ui/ui_names.h"

namespace zrn::ui {

using kit::ui::EventArgs;

OptionsBox::OptionsBox(kit::ui::GlobalManager& global, OptionsBoxRequest request)
    : DialogForm(global), request_(std::move(request)), selected_(request_.preselected) {}

OptionsBox* OptionsBox::Show(kit::ui::GlobalManager& global, kit::ui::Window* owner, OptionsBoxRequest request) {
  Answer answer = std::move(request.answer);
  return Open(std::make_unique<OptionsBox>(global, std::move(request)), owner, std::move(answer));
}

std::string OptionsBox::className() const { return kOptionsBoxClass; }
std::string OptionsBox::skinFolder() const { return kOptionsBoxFolder; }

void OptionsBox::InitWindow() {
  ZRN_ASSERT_ON_THREAD(kit::kThreadUi);
  if (auto* root = dynamic_cast<kit::ui::Box*>(this->root())) {
    root->AttachBubbledEvent(kit::ui::EventType::kClick, [this](const EventArgs& args) {
      const std::string& name = args.sender->name();
      if (name == "btn_ok") AnswerWith(selected_);
      else if (name == "btn_close") Dismiss();
      return true;
    });
  }
  request_.content.ApplyTo(Find<kit::ui::Label>("content"));
  AddOptions();
  if (auto* ok = Find<kit::ui::Button>("btn_ok")) {
    request_.ok.ApplyTo(ok);
    SetFocus(ok);
  }
}

void OptionsBox::AddOptions() {
  auto* list = Find<kit::ui::Box>("option_vlist");
  if (list == nullptr) return;
  // Each option is inserted at its own index, so list order matches the request and the data id:
  // the third option gets data id 2.
  for (size_t i = 0; i < request_.options.size(); ++i) {
    auto option = std::make_unique<kit::ui::Option>();
    kit::ui::Option* raw = option.get();
    list->AddAt(std::move(option), i);
    raw->SetClass(kClassRadio);
    raw->SetGroup(request_.group);
    request_.options[i].ApplyTo(raw);
    // If preselected matches no index, no option shows as selected, yet OK still answers that
    // value.
    if (static_cast<int>(i) == request_.preselected) raw->Selected(true, false);
    raw->SetDataId(std::to_string(i));
    raw->AttachEvent(kit::ui::EventType::kSelect, [this, raw](const EventArgs&) {
      // The index is read back from the data id, so the handler needs no captured counter:
      // selecting option 1 sets selected_ to 1.
      selected_ = std::atoi(raw->dataId().c_str());
      return true;
    });
  }
}

bool OptionsBox::OnKeyDown(kit::ui::Key key) {
  if (key != kit::ui::Key::kEscape) return false;
  Dismiss();
  return true;
}

void OptionsBox::OnSysCommand(int command) {
  if (command == kit::ui::kSysCommandClose) {
    AnswerWith(selected_);
  } else {
    DialogForm::OnSysCommand(command);
  }
}

}  // namespace zrn::ui
