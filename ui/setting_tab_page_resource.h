// The game resources page of the settings window: shows the game folder,
// lets the player point it at a folder that already holds the game, and
// starts a repair. Acts at once, not on confirm. UI thread.
#pragma once

#include "kit/ui/button.h"
#include "kit/ui/label.h"
#include "ui/setting_tab_page.h"

namespace zrn::ui::SettingComponents {

class TabPageResource : public TabPage {
 public:
  void InitPage(const std::string& pageName, SettingForm* form) override;
  void Release() override;
  // Find is open unless a game chain is checking; repair only when idle.
  void Refresh() override;

 private:
  void PickGameFolder();
  void OnFolderPicked(const std::string& folder);
  void Repair();

  kit::ui::Label* gamePath_ = nullptr;
  kit::ui::Button* find_ = nullptr;
  kit::ui::Button* repair_ = nullptr;
};

}  // namespace zrn::ui::SettingComponents
