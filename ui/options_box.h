// The option box: a text and a group of radio options. The OK button and
// the system close answer the selected index; its close button and Escape
// close it without an answer. UI thread.
#pragma once

#include <string>
#include <vector>

#include "ui/dialog_form.h"
#include "ui/text_slot.h"

namespace zrn::ui {

struct OptionsBoxRequest {
  TextSlot content;
  std::string group;
  std::vector<TextSlot> options;
  int preselected = 0;
  TextSlot ok;
  DialogForm::Answer answer;  // may be empty
};

class OptionsBox : public DialogForm {
 public:
  OptionsBox(kit::ui::GlobalManager& global, OptionsBoxRequest request);

  static OptionsBox* Show(kit::ui::GlobalManager& global, kit::ui::Window* owner, OptionsBoxRequest request);

  std::string className() const override;
  std::string skinFolder() const override;
  int selected() const { return selected_; }

 protected:
  void InitWindow() override;
  bool OnKeyDown(kit::ui::Key key) override;
  void OnSysCommand(int command) override;

 private:
  void AddOptions();

  OptionsBoxRequest request_;
  int selected_ = 0;
};

}  // namespace zrn::ui
