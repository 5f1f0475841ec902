// The general settings page: language, start with the desktop session,
// close behaviour, the two speed caps and what downloads do while the game
// runs. Edits only the settings window's
// copy; nothing is applied before the player confirms. UI thread.
#pragma once

#include "kit/ui/combo.h"
#include "ui/setting_speed_group.h"
#include "ui/setting_tab_page.h"

namespace zrn::ui::SettingComponents {

class TabPageNormal : public TabPage {
 public:
  void InitPage(const std::string& pageName, SettingForm* form) override;
  void Release() override;
  void Leave() override;
  // The close option names what closing does on this desktop.
  void Refresh() override;

 private:
  void InitLanguages();
  void InitStartAndClose();
  void InitDownloadWhilePlaying();

  kit::ui::Combo* languages_ = nullptr;
  SpeedGroup download_;
  SpeedGroup predlc_;
};

}  // namespace zrn::ui::SettingComponents
