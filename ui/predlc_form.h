// The pre-download confirmation window ("PreDlcForm", skin predlc/skin.xml):
// the space the next release needs and the space free where it goes, with
// confirm (button, Enter) and cancel (buttons, Escape, system close). Its
// completion gets true or false, posted after the window closed. UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/dialog_form.h"

namespace zrn {
class LauncherContext;
}  // namespace zrn

namespace zrn::ui {

class PreDlcForm : public DialogForm {
 public:
  using Completion = std::function<void(bool confirmed)>;

  PreDlcForm(kit::ui::GlobalManager& global, LauncherContext& context);

  // Opens the window modally over `owner`, centred; null when its skin
  // cannot be read (the completion never runs then).
  static PreDlcForm* Show(kit::ui::GlobalManager& global, LauncherContext& context, kit::ui::Window* owner,
                          Completion completion);

  std::string className() const override;
  std::string skinFolder() const override;

 protected:
  void InitWindow() override;
  bool OnKeyDown(kit::ui::Key key) override;
  void OnSysCommand(int command) override;

 private:
  void FillValues();
  // Right-to-left: each box from the right, the value before its title.
  void MirrorBox(const char* box, const char* title, const char* value, const char* titleId);

  LauncherContext& context_;
};

}  // namespace zrn::ui
