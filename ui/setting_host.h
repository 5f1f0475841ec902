// What the settings window needs from the rest of the launcher: the settings
// records, the chain and version view, and the actions its pages start. The
// main window hands one to the settings window (SettingContextHost over the
// launcher context); tests hand a recording double. UI thread.
#pragma once

#include <string>

#include "config/user_settings.h"

namespace kit::ui {
class Window;
}  // namespace kit::ui

namespace zrn::ui {

class SettingHost {
 public:
  virtual ~SettingHost() = default;

  [[nodiscard]] virtual UserSettings settings() const = 0;
  // The confirmed copy: saved when anything changed, the autostart entry and
  // the speed caps kept in step, a new language switched to when the window
  // has closed, and the settings record sent.
  virtual void ApplySettings(const UserSettings& proposed) = 0;

  [[nodiscard]] virtual bool IsGameInstalled(const std::string& folder) const = 0;
  // A game folder chosen on the resources page: stored and saved at once,
  // the game version read again and the main window refreshed (2126).
  virtual void ChangeGameFolder(const std::string& folder) = 0;

  // A chain is at work: a launcher check, or a game chain in its first six kinds.
  [[nodiscard]] virtual bool Busy() const = 0;
  // A game chain is in one of its first six kinds.
  [[nodiscard]] virtual bool GameChainChecking() const = 0;
  [[nodiscard]] virtual std::string launcherVersion() const = 0;
  [[nodiscard]] virtual std::string displayGameVersion() const = 0;

  // When the game runs and one of its windows came to the front: true.
  [[nodiscard]] virtual bool ActivateRunningGame() = 0;
  // Hides the main window to the tray (2027).
  virtual void HideMainWindow() = 0;
  // A tray host shows the launcher's tray icon; without one closing to the
  // tray minimises instead.
  [[nodiscard]] virtual bool TrayAvailable() const = 0;
  virtual void RepairGame() = 0;
  virtual void CheckGame(bool startGame) = 0;
  virtual void CheckLauncher() = 0;
  // Opens the common configuration's address of `key` (http and https only).
  virtual void OpenLink(const std::string& key) = 0;
  // A notice with one button, owned by `owner`; texts are string ids.
  virtual void ShowNotice(kit::ui::Window& owner, const std::string& titleId, const std::string& contentId,
                          const std::string& buttonId) = 0;

  virtual void SendUiClick(const std::string& uitype, const std::string& action) = 0;
  virtual void SendLauncherDetail(const std::string& actionId) = 0;
  virtual void SendAttribution(const std::string& eventName) = 0;
};

}  // namespace zrn::ui
