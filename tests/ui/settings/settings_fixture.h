// The settings window on the headless host with the launcher's real skin
// (the source tree's resources; images from the built archive when there is
// one), an owner window that records its messages, and a host double that
// records what the window asks of the launcher.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kit/ui/global_manager.h"
#include "kit/ui/headless_host.h"
#include "kit/ui/input_simulator.h"
#include "kit/ui/window.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_test_loop.h"
#include "ui/setting_form.h"
#include "ui/setting_host.h"

namespace zrn::ui::test {

struct Notice {
  std::string title;
  std::string content;
  std::string button;
  kit::ui::Window* owner = nullptr;
};

class FakeSettingHost : public SettingHost {
 public:
  UserSettings current;
  std::vector<UserSettings> applied;
  std::set<std::string> gameFolders;  // folders that hold the game
  std::vector<std::string> changedFolders;
  bool busy = false;
  bool gameChainChecking = false;
  bool gameRunning = false;
  bool trayAvailable = true;
  std::string launcher = "1_0_7";
  std::string game = "2.3.4";
  int hideMainWindow = 0;
  int repairs = 0;
  std::vector<bool> gameChecks;
  int launcherChecks = 0;
  std::vector<std::string> links;
  std::vector<Notice> notices;
  std::vector<std::string> clicks;  // "uitype/action"
  std::vector<std::string> details;
  std::vector<std::string> attributions;

  UserSettings settings() const override { return current; }
  void ApplySettings(const UserSettings& proposed) override { applied.push_back(proposed); }
  bool IsGameInstalled(const std::string& folder) const override { return gameFolders.count(folder) != 0; }
  void ChangeGameFolder(const std::string& folder) override {
    current.gamePath = folder;
    changedFolders.push_back(folder);
  }
  bool Busy() const override { return busy; }
  bool GameChainChecking() const override { return gameChainChecking; }
  std::string launcherVersion() const override { return launcher; }
  std::string displayGameVersion() const override { return game; }
  bool ActivateRunningGame() override { return gameRunning; }
  void HideMainWindow() override { ++hideMainWindow; }
  bool TrayAvailable() const override { return trayAvailable; }
  void RepairGame() override { ++repairs; }
  void CheckGame(bool startGame) override { gameChecks.push_back(startGame); }
  void CheckLauncher() override { ++launcherChecks; }
  void OpenLink(const std::string& key) override { links.push_back(key); }
  void ShowNotice(kit::ui::Window& owner, const std::string& titleId, const std::string& contentId,
                  const std::string& buttonId) override {
    notices.push_back({titleId, contentId, buttonId, &owner});
  }
  void SendUiClick(const std::string& uitype, const std::string& action) override {
    clicks.push_back(uitype + "/" + action);
  }
  void SendLauncherDetail(const std::string& actionId) override { details.push_back(actionId); }
  void SendAttribution(const std::string& eventName) override { attributions.push_back(eventName); }
};

// Stands in for the main window: owns the settings window, records messages.
class OwnerWindow : public kit::ui::Window {
 public:
  using kit::ui::Window::Window;
  std::string className() const override { return "Launcher"; }
  std::vector<uint32_t> messages;

 protected:
  int64_t HandleMessage(uint32_t message, int64_t, int64_t, bool& handled) override {
    messages.push_back(message);
    handled = true;
    return 0;
  }
};

class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest();
  ~SettingsTest() override;

  // Opens the settings window over the owner with `host_.current`.
  SettingForm* Open();
  // Runs the UI loop until `done` holds or 10 s pass; false on time-out.
  bool RunUntil(const std::function<bool()>& done) { return loop_.RunUntil(done); }
  void Drain() { loop_.Drain(); }
  // Clicks an edit field, empties it and types `text` (no focus change after).
  void Retype(const std::string& field, const std::string& text);
  // Scrolls the page list so that `control` is inside its view.
  void ScrollIntoView(const std::string& control);
  [[nodiscard]] std::string FieldText(const std::string& field) const;
  [[nodiscard]] bool Enabled(const std::string& control) const;
  [[nodiscard]] bool Closed() const { return form_ == nullptr || !global_->windows().Contains(form_); }

  zrn::test::TempFolder folder_;
  zrn::test::UiTestLoop loop_;
  kit::ui::HeadlessHost host_;
  std::unique_ptr<kit::ui::GlobalManager> global_;
  OwnerWindow* owner_ = nullptr;
  FakeSettingHost fake_;
  SettingForm* form_ = nullptr;
  std::unique_ptr<kit::ui::InputSimulator> input_;
};

}  // namespace zrn::ui::test
