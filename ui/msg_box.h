// The message box: a title, a text, an optional detail line and up to two
// buttons. Answers 1 for the yes button and 0 for the no button, the close
// button, Escape and the system close. UI thread.
#pragma once

#include "ui/dialog_form.h"
#include "ui/text_slot.h"

namespace kit::ui {
class Button;
}  // namespace kit::ui

namespace zrn::ui {

struct MsgBoxRequest {
  TextSlot title;
  TextSlot content;
  TextSlot detail;
  TextSlot no;   // empty: no such button
  TextSlot yes;  // empty: no such button
  bool exchangeLooks = false;  // the yes button takes the no button's look and back
  DialogForm::Answer answer;   // may be empty
};

class MsgBox : public DialogForm {
 public:
  static constexpr int kYes = 1;
  static constexpr int kNo = 0;

  MsgBox(kit::ui::GlobalManager& global, MsgBoxRequest request);

  // Opens the box over `owner`; null when it cannot be built.
  static MsgBox* Show(kit::ui::GlobalManager& global, kit::ui::Window* owner, MsgBoxRequest request);

  std::string className() const override;
  std::string skinFolder() const override;

 protected:
  void InitWindow() override;
  bool OnKeyDown(kit::ui::Key key) override;
  void OnSysCommand(int command) override;
  void AfterShow() override;

 private:
  void SetUpButtons();
  void ExchangeLooks();

  MsgBoxRequest request_;
  kit::ui::Button* yes_ = nullptr;
  kit::ui::Button* no_ = nullptr;
};

}  // namespace zrn::ui
