// The version page of the settings window: the launcher and game versions,
// the two update buttons (which close the window and start the chain) and
// the agreement and privacy links. UI thread.
#pragma once

#include "kit/ui/button.h"
#include "kit/ui/label.h"
#include "ui/setting_tab_page.h"

namespace zrn::ui::SettingComponents {

class TabPageVersion : public TabPage {
 public:
  void InitPage(const std::string& pageName, SettingForm* form) override;
  void Release() override;
  // Update buttons only when idle; both version texts from the host.
  void Refresh() override;

 private:
  void UpdateLauncher();
  void UpdateGame();
  void OpenLink(const char* key);
  [[nodiscard]] std::string VersionText(const std::string& version) const;

  kit::ui::Button* launcherUpdate_ = nullptr;
  kit::ui::Button* gameUpdate_ = nullptr;
  kit::ui::Button* agreement_ = nullptr;
  kit::ui::Button* privacy_ = nullptr;
  kit::ui::Label* launcherVersion_ = nullptr;
  kit::ui::Label* gameVersion_ = nullptr;
};

}  // namespace zrn::ui::SettingComponents
