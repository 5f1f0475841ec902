// launcher.exe on the GTK host, driven as a player drives it: it starts
// against a release that zrn-publish made and nginx serves, shows its main
// window (a screenshot is kept in the build folder), installs the game after
// a click on the install-path page's button and on the install-path window's
// button (real X input through xdotool), starts the fake game on a click of
// the game button, and ends on the tray menu's exit command. With a game
// installed and the next release announced, it pre-downloads that release
// from the panel, and the settings window changes "EnvConfig.json" and the
// autostart entry.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <map>

#include "files/file_io.h"
#include "files/json_util.h"
#include "files/path_util.h"
#include "platform/process.h"
#include "platform/window_registry.h"
#include "tests/support/eventually.h"
#include "tests/support/launcher_screen/launcher_screen.h"
#include "tests/support/nginx_server.h"
#include "tests/support/publishing/test_release.h"
#include "tests/support/started_game.h"
#include "tests/support/temp_folder.h"
#include "tools/publish/gate_writer.h"
#include "platform/window_messages.h"

namespace zrn::test {
namespace {

using namespace launcher_skin;
using namespace std::chrono_literals;
using tools::XScreen;
using tools::XWindowGeometry;

constexpr char kMainWindowProperty[] = "_ZRN_LAUNCHER_";

class LauncherWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!XScreen::Available(&why)) GTEST_SKIP() << why;
    setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus under Xvfb
    ASSERT_TRUE(bus_.Start(home_.path(), &why)) << why;
    nginx_ = std::make_unique<NginxServer>(NginxOptions{.documentRoot = served_.path()});
    launcher_ = home_.Join("launcher");
    game_ = launcher_ + "/Zerathyn Game";
    Json::Value gate(Json::objectValue);
    gate["GateURLs"].append(nginx_->BaseUrl() + "gate/");
    gate["CaFile"] = nginx_->caFile();
    home_.WriteFile("launcher/save/setting.json", JsonToText(gate));
    ASSERT_TRUE(CopyFileReplacing(BinDir() + "/launcher.exe", launcher_ + "/launcher.exe"));
    ASSERT_TRUE(CopyFileReplacing(BinDir() + "/resources.zip", launcher_ + "/resources.zip"));
  }

  void TearDown() override {
    if (launcher_pid_ > 0) {
      kill(launcher_pid_, SIGKILL);
      (void)platform::WaitProcess(launcher_pid_, 5000);
    }
    EndStartedGame();
    EndProgramsUnder(home_.path());
  }

  // The fake game and one data file, published as `version`.
  std::map<std::string, std::string> GameFiles(const std::string& level) {
    std::string fakeGame;
    EXPECT_TRUE(ReadWholeFile(BinDir() + "/zrn-fake-game", &fakeGame));
    return {{"ZERATHYN.exe", fakeGame}, {"ZERATHYN_Data/level0", level}};
  }

  void PublishGame(const std::string& version, const std::map<std::string, std::string>& files) {
    PublishRelease(served_.path(), version, files);
  }

  void WriteGate(const std::string& current, const std::string& next) {
    publish::GateRequest gate;
    gate.root = served_.path();
    gate.bases = {nginx_->BaseUrl()};
    gate.game_version = current;
    gate.next_version = next;
    std::string error, path;
    ASSERT_TRUE(publish::GateWriter::Write(gate, &path, &error)) << error;
  }

  void Publish() {
    PublishGame("1_0_0", GameFiles(std::string(100000, 'L')));
    WriteGate("1_0_0", "");
  }

  void StartLauncher() {
    std::string error;
    ASSERT_TRUE(platform::SpawnProcess({launcher_ + "/launcher.exe"}, {}, &launcher_pid_, &error)) << error;
  }

  // The tray menu's exit: the indicator has no X window without a tray host,
  // so its item's command goes to the main window the way the menu sends it.
  void ExitThroughTray() {
    const int64_t registered = platform::FindWindowByOwnHandleProperty(kMainWindowProperty);
    ASSERT_NE(registered, 0);
    ASSERT_EQ(platform::PostMessage(registered, kMsgCommand, kMsgExit, 0), platform::MessageResult::kOk);
    platform::ProcessExit exit;
    ASSERT_EQ(platform::WaitProcess(launcher_pid_, 30000, &exit), platform::WaitResult::kExited);
    launcher_pid_ = -1;
    EXPECT_EQ(exit.signal, 0);
    EXPECT_EQ(exit.exit_code, 0);
    EXPECT_EQ(platform::FindWindowByOwnHandleProperty(kMainWindowProperty), 0);
    EXPECT_TRUE(Eventually([&] { return screen_.VisibleWindow(kMainWindowRole) == 0; }, 5s));
  }

  TempHome home_;
  TempFolder served_;
  std::unique_ptr<NginxServer> nginx_;
  SessionBus bus_;
  LauncherScreen screen_;
  std::string launcher_;
  std::string game_;
  pid_t launcher_pid_ = -1;
};

TEST_F(LauncherWindow, PlayerInstallsTheGameByClicksAndLeavesThroughTheTray) {
  Publish();
  StartLauncher();

  const uint64_t mainWindow = screen_.WaitForMainWindow();
  ASSERT_NE(mainWindow, 0u);
  std::optional<XWindowGeometry> area = screen_.screen().Geometry(mainWindow);
  ASSERT_TRUE(area);
  EXPECT_EQ(area->width, 1340);
  EXPECT_EQ(area->height, 750);
  screen_.KeepScreenshot(mainWindow, "launcher_main_window.png");
  // What a dock and the window switcher read: the product name, and the
  // WM_CLASS of the desktop entry ("StartupWMClass=zerathyn-launcher").
  std::optional<tools::XWindowIdentity> identity = screen_.screen().Identity(mainWindow);
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->title, "Zerathyn Launcher");
  EXPECT_EQ(identity->instanceName, "zerathyn-launcher");
  EXPECT_EQ(identity->className, "zerathyn-launcher");

  // With no game installed the install-path page shows once the launcher's own check is over.
  uint64_t setupPath = 0;
  if (!screen_.ClickUntilShown(kMainWindowRole, kSetPathButtonX, kSetPathButtonY, kSetupPathRole, &setupPath)) {
    FAIL() << "the install-path page's button did not open the install-path window (launcher "
           << (platform::IsProcessAlive(launcher_pid_) ? "running" : "gone") << "); the screen is in "
           << screen_.KeepScreenshot(mainWindow, "launcher_set_path_failed.png");
  }
  ASSERT_TRUE(Eventually([&] {
    std::optional<XWindowGeometry> dialog = screen_.screen().Geometry(setupPath);
    return dialog && screen_.screen().DistinctColours(*dialog, 16) == 16;
  }, 20s));
  screen_.KeepScreenshot(setupPath, "launcher_setup_path.png");
  EXPECT_FALSE(FileExists(game_ + "/version_map.txt")) << "nothing is installed before the path is confirmed";

  ASSERT_TRUE(screen_.ClickUntilClosed(kSetupPathRole, kInstallButtonX, kInstallButtonY))
      << "the install button did not close the install-path window";

  // The install completes; the game button then starts the installed game.
  ASSERT_TRUE(Eventually([&] { return FileExists(game_ + "/version_map.txt"); }, 60s))
      << "the game was not installed";
  screen_.KeepScreenshot(mainWindow, "launcher_installed.png");
  std::string level;
  ASSERT_TRUE(ReadWholeFile(game_ + "/ZERATHYN_Data/level0", &level));
  EXPECT_EQ(level, std::string(100000, 'L'));
  const std::string record = game_ + "/fake_game_record.json";
  std::string text;
  auto lastClick = std::chrono::steady_clock::time_point{};
  ASSERT_TRUE(Eventually([&] {
    if (ReadWholeFile(record, &text) && text.find("announced") != std::string::npos) return true;
    // A click while the game starts would bring the game forward and hide the launcher.
    if (FileExists(record) || std::chrono::steady_clock::now() - lastClick < 3s) return false;
    lastClick = std::chrono::steady_clock::now();
    (void)screen_.screen().ClickAt(mainWindow, kGameButtonX, kGameButtonY);
    return false;
  }, 60s)) << "the game button did not start the game";
  Json::Value seen;
  ASSERT_TRUE(ParseJson(text, &seen)) << text;
  EXPECT_EQ(seen["argv"][0].asString(), game_ + "/ZERATHYN.exe");

  ExitThroughTray();
}

TEST_F(LauncherWindow, PlayerPreDownloadsTheNextReleaseFromThePanelAndChangesSettings) {
  const auto installed = GameFiles(std::string(100000, 'L'));
  auto next = installed;
  next["ZERATHYN_Data/level1"] = std::string(300000, 'N');
  PublishGame("1_0_0", installed);
  PublishGame("1_0_1", next);
  WriteGate("1_0_0", "1_0_1");
  for (const auto& [name, bytes] : installed) home_.WriteFile("launcher/Zerathyn Game/" + name, bytes);
  std::string map;
  ASSERT_TRUE(ReadWholeFile(served_.Join("game/1_0_0/version_map.txt"), &map));
  ASSERT_TRUE(WriteWholeFile(game_ + "/version_map.txt", map));
  Json::Value settings(Json::objectValue);
  settings["gamePath"] = game_;
  home_.WriteFile("launcher/save/EnvConfig.json", JsonToText(settings));
  StartLauncher();
  const uint64_t mainWindow = screen_.WaitForMainWindow();
  ASSERT_NE(mainWindow, 0u);

  // The offer shows once the launcher's own check has seen the announced release.
  uint64_t confirm = 0;
  if (!screen_.ClickUntilShown(kMainWindowRole, kPreDownloadButtonX, kPreDownloadButtonY, kPreDownloadRole,
                               &confirm)) {
    FAIL() << "the pre-download button did not open its confirmation window; the screen is in "
           << screen_.KeepScreenshot(mainWindow, "launcher_pre_download_failed.png");
  }
  screen_.KeepScreenshot(confirm, "launcher_pre_download_confirm.png");
  ASSERT_TRUE(screen_.ClickUntilClosed(kPreDownloadRole, kPreDownloadConfirmX, kPreDownloadConfirmY));
  const std::string folder = launcher_ + "/update/predownload/1_0_1";
  ASSERT_TRUE(Eventually([&] { return FileExists(folder + "/predownload_version_map.txt"); }, 60s))
      << "the pre-download did not complete; requests:\n" << nginx_->AccessLog() << "the screen is in "
      << screen_.KeepScreenshot(mainWindow, "launcher_pre_download_failed.png");
  screen_.KeepScreenshot(mainWindow, "launcher_pre_downloaded.png");
  std::string installedMap;
  EXPECT_TRUE(ReadWholeFile(game_ + "/version_map.txt", &installedMap) && installedMap == map)
      << "a pre-download must leave the installed game as it is";

  const std::string autostart = home_.Join("config/autostart");
  uint64_t settingsWindow = 0;
  ASSERT_TRUE(
      screen_.ClickUntilShown(kMainWindowRole, kSettingsButtonX, kSettingsButtonY, kSettingsRole, &settingsWindow));
  ASSERT_TRUE(screen_.screen().ClickAt(settingsWindow, kAutostartBoxX, kAutostartBoxY));
  ASSERT_TRUE(screen_.screen().ClickAt(settingsWindow, kCloseToTrayX, kCloseToTrayY));
  screen_.KeepScreenshot(settingsWindow, "launcher_settings.png");
  ASSERT_TRUE(screen_.ClickUntilClosed(kSettingsRole, kSettingsConfirmX, kSettingsConfirmY));
  Json::Value saved;
  ASSERT_TRUE(Eventually([&] {
    std::string text;
    return ReadWholeFile(launcher_ + "/save/EnvConfig.json", &text) && ParseJson(text, &saved) &&
           saved["closeToHide"].asBool();
  }, 10s)) << "closing to the tray was not saved";
  EXPECT_TRUE(saved["automaticStart"].asBool());
  EXPECT_EQ(saved["gamePath"].asString(), game_);
  std::vector<std::string> entries;
  EXPECT_TRUE(Eventually([&] { return ListFilesRecursive(autostart, {}, &entries) > 0; }, 10s))
      << "no autostart entry in " << autostart;

  ExitThroughTray();
}

}  // namespace
}  // namespace zrn::test
