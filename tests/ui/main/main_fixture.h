// The launcher's windows on the headless host with the built skin
// ("resources.zip" of the build) and a real launcher context whose worker
// thread runs the state machine, in a private launcher folder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/launcher_context.h"
#include "app/misc_thread.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/headless_host.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_test_loop.h"
#include "ui/dialog_service.h"
#include "ui/main_form.h"
#include "ui/skin_resources.h"

namespace zrn::ui::test {

class MainUiTest : public ::testing::Test {
 protected:
  MainUiTest();
  ~MainUiTest() override;

  // Context start-up (settings as a first run when `firstRun`), skin.
  void StartContext(bool firstRun = false);
  // The context, skin and dialogs as launcher.exe starts them, from the
  // launcher folder's settings as they are.
  void InitContext();
  // The worker thread with the state machine.
  void StartWorker();
  // Opens the main window with recording hooks (and the headless browser
  // view when `browserAvailable`).
  MainForm* OpenMain(bool browserAvailable = false);
  // Runs the UI loop until `done` or 20 s; false on time-out.
  bool RunUntil(const std::function<bool()>& done) { return loop_.RunUntil(done); }
  void Drain() { loop_.Drain(); }
  // The chain has come to rest (the game entry state after the start-up check).
  bool WaitForRest();
  [[nodiscard]] std::string Launcher(const std::string& relative = "") const;
  // The open window of `className`, or null.
  [[nodiscard]] kit::ui::Window* Top(const std::string& className) const;
  // Writes the settings file before the start.
  void WriteSettings(bool closeToHide);

  zrn::test::TempHome home_;
  zrn::test::UiTestLoop loop_;
  kit::ui::HeadlessHost host_;
  std::unique_ptr<kit::ui::GlobalManager> global_;
  Downloader downloader_;
  std::unique_ptr<LauncherContext> context_;
  std::unique_ptr<MiscThread> worker_;
  std::unique_ptr<SkinResources> resources_;
  std::unique_ptr<DialogService> dialogs_;
  MainForm* main_ = nullptr;
  std::vector<std::string> opened_;  // addresses handed to the desktop
  std::vector<bool> visibility_;
  int closed_ = 0;
  int settingsOpened_ = 0;
};

}  // namespace zrn::ui::test
