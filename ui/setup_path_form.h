// The install-path window: shows where the game will be installed with the
// space it needs and the space free there, lets the player pick another
// folder (saved at once as "<folder>/Zerathyn Game"), and answers 1 for OK
// and Enter, 0 for its close button, Escape and the system close. UI thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog_form.h"

namespace zrn {
class LauncherContext;
}  // namespace zrn

namespace zrn::ui {

class SetupPathForm : public DialogForm {
 public:
  SetupPathForm(kit::ui::GlobalManager& global, LauncherContext& context);

  static SetupPathForm* Show(kit::ui::GlobalManager& global, LauncherContext& context, kit::ui::Window* owner,
                             Answer answer);

  std::string className() const override;
  std::string skinFolder() const override;

  // The install folder for a picked folder: "<folder>/Zerathyn Game".
  [[nodiscard]] static std::string ComposeInstallFolder(const std::string& picked);
  // The colour of the free-space text: red below the 8 GiB the game needs.
  [[nodiscard]] static const char* FreeSpaceColor(uint64_t freeBytes);
  // Shows `path` (composed into the install folder and saved when asked)
  // with its space texts; an unreadable space shows the error box instead.
  void ShowFolder(const std::string& path, bool compose, bool save);

 protected:
  void InitWindow() override;
  bool OnKeyDown(kit::ui::Key key) override;
  void OnSysCommand(int command) override;

 private:
  void PickFolder();
  void ShowInvalidSpace();

  LauncherContext& context_;
};

}  // namespace zrn::ui
