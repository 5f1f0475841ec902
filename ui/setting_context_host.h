// The settings window's view of the running launcher: the launcher context's
// settings records, chain snapshot and actions, the transfer engine's speed
// caps, the desktop autostart entry and the main window's link opener. Made
// by the main window when it opens the settings window. UI thread.
#pragma once

#include <functional>
#include <string>

#include "ui/setting_host.h"

namespace zrn {
class Downloader;
class LauncherContext;
}  // namespace zrn

namespace zrn::ui {

class SettingContextHost : public SettingHost {
 public:
  using LinkOpener = std::function<void(const std::string& key)>;
  using TrayCheck = std::function<bool()>;

  // `program`: the launcher executable the autostart entry starts;
  // `trayAvailable`: whether the main window's tray icon has a host (empty: never).
  SettingContextHost(LauncherContext& context, Downloader& downloader, std::string program, LinkOpener openLink,
                     TrayCheck trayAvailable = {});

  UserSettings settings() const override;
  void ApplySettings(const UserSettings& proposed) override;
  bool IsGameInstalled(const std::string& folder) const override;
  void ChangeGameFolder(const std::string& folder) override;
  bool Busy() const override;
  bool GameChainChecking() const override;
  std::string launcherVersion() const override;
  std::string displayGameVersion() const override;
  bool ActivateRunningGame() override;
  void HideMainWindow() override;
  bool TrayAvailable() const override;
  void RepairGame() override;
  void CheckGame(bool startGame) override;
  void CheckLauncher() override;
  void OpenLink(const std::string& key) override;
  void ShowNotice(kit::ui::Window& owner, const std::string& titleId, const std::string& contentId,
                  const std::string& buttonId) override;
  void SendUiClick(const std::string& uitype, const std::string& action) override;
  void SendLauncherDetail(const std::string& actionId) override;
  void SendAttribution(const std::string& eventName) override;

 private:
  LauncherContext& context_;
  Downloader& downloader_;
  std::string program_;
  LinkOpener openLink_;
  TrayCheck trayAvailable_;
};

}  // namespace zrn::ui
