// The game start with real processes: the launcher context on its worker
// thread starts the fake game as "ZERATHYN.exe" from an installed game
// folder, through the descriptor of the file it proved, and refuses, with
// the reason in the notice, a game that is not as installed: nothing runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "app/dialog_presenter.h"
#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "platform/named_lock.h"
#include "states/enter_game_state.h"
#include "states/game_process.h"
#include "states/state_names.h"
#include "tests/support/eventually.h"
#include "tests/support/launcher_worker/launcher_worker.h"
#include "tests/support/started_game.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_test_loop.h"

namespace zrn::test {
namespace {

// The dialogs the launcher asks the UI for, on the test thread (the UI thread).
struct DialogRecorder : DialogPresenter {
  // Requests are only ever appended, in the order they arrive, so a test can save the count and
  // then look only at the dialogs that came after it.
  void ShowMessageBox(states::DialogRequest request) override { dialogs.push_back(std::move(request)); }
  // Options boxes are dropped and their callback is never called, so no choice is ever made for
  // the launcher.
  void ShowOptionsBox(const std::string&, const std::string&, const std::vector<std::string>&, const std::string&,
                      std::function<void(int32_t)>) override {}
  std::vector<states::DialogRequest> dialogs;
};

// Lays out a launcher folder in a temp home, installs the fake game there, and starts a launcher
// context on its worker thread. Each test then asks that context to start the game.
class GameStartProcess : public ::testing::Test {
 protected:
  // The files are written before InitContext so that the context finds the settings and the game
  // path when it starts. The first chain must end (WaitForChainEnd not -1) before any test asks
  // for the game.
  void SetUp() override {
    launcher_ = home_.Join("launcher");
    game_ = launcher_ + "/game";
    ASSERT_TRUE(ReadWholeFile(BinDir() + "/zrn-fake-game", &fakeGame_));
    home_.WriteFile("launcher/save/setting.json", R"({"GateURLs": ["https://127.0.0.1:1/gate/"]})");  // refused at once
    Json::Value settings(Json::objectValue);
    // gamePath points at launcher/game, the folder that Install fills.
    settings["gamePath"] = game_;
    home_.WriteFile("launcher/save/EnvConfig.json", JsonToText(settings));
    Install();
    worker_.InitContext(launcher_);
    // The main window gets handle 1 and a procedure that answers 0 to every message.
    worker_.context().SetMainWindow(1, [](uint32_t, int64_t, int64_t) { return int64_t{0}; });
    worker_.context().SetDialogPresenter(&recorder_);
    ASSERT_TRUE(worker_.StartWorker());
    ASSERT_NE(worker_.WaitForChainEnd(), -1);
  }

  // The worker is stopped first so that nothing new is started. Then the started game and any
  // program still running under the temp home are ended, so that no process from one test still
  // holds the game lock in the next.
  void TearDown() override {
    worker_.Stop();
    EndStartedGame();
    EndProgramsUnder(home_.path());
  }

  // The game as installed, with the install id waiting for the hand-over.
  void Install() {
    // Clears whatever an earlier case left behind, such as a link, appended bytes or a changed
    // mode. Each Install therefore begins from an empty folder.
    std::filesystem::remove_all(game_);
    home_.WriteFile("launcher/game/ZERATHYN.exe", fakeGame_);
    // With mode 0644 the file has no execute bits. The first test checks that the launcher turns
    // this into 0755.
    ASSERT_EQ(chmod((game_ + "/ZERATHYN.exe").c_str(), 0644), 0) << "as downloaded: not executable";
    // The entry records the md5 and size of exactly these bytes, so any change to the file breaks
    // the match. For example, appending "appended" adds 8 bytes to the size and changes the md5.
    map_ = R"({"list": {"ZERATHYN.exe": {"md5": ")" + Md5Hex(fakeGame_) + R"(", "size": )" +
           std::to_string(fakeGame_.size()) + R"(}}, "version": "1_0_0"})";
    home_.WriteFile("launcher/game/version_map.txt", map_);
    // gid.txt is what the game should receive as the hand-over. The refusal cases check that it is
    // still here with the same text.
    home_.WriteFile("launcher/save/gid.txt", "install-7");
  }

  // Enters the game entry anew, asked to start the game, as a finished game check does.
  void AskForTheGame() {
    // The lambda runs on the worker thread, which is where the context is used.
    worker_.OnWorker<bool>([this] {
      // Clearing the machine before SetState makes every call enter EnterGameState from scratch,
      // so each case in the loop starts one new attempt.
      worker_.context().machine().Clear();
      worker_.context().data().startGameAfterCheck = true;
      // startGameAfterCheck, set just above, is what asks this entry to start the game.
      worker_.context().SetState(std::make_unique<states::EnterGameState>(worker_.context()));
      return true;
    });
  }

  // Probe returning kAcquired means the lock was free. Every other result counts as the game
  // running.
  static bool GameRuns() {
    return platform::NamedLock::Probe(states::kGameInstanceLock) != platform::NamedLock::Result::kAcquired;
  }

  TempHome home_;
  UiTestLoop ui_;
  DialogRecorder recorder_;
  LauncherWorker worker_;
  std::string launcher_;
  std::string game_;
  std::string fakeGame_;
  std::string map_;
};

TEST_F(GameStartProcess, TheInstalledGameRunsFromItsFolderWithTheHandOver) {
  AskForTheGame();
  const std::string record = game_ + "/fake_game_record.json";
  std::string text;
  // The fake game may write its record before the hand-over is in it, so the test waits until
  // "handOver" appears.
  ASSERT_TRUE(Eventually([&] { return ReadWholeFile(record, &text) && text.find("handOver") != std::string::npos; }));
  Json::Value seen;
  ASSERT_TRUE(ParseJson(text, &seen)) << text;
  EXPECT_EQ(seen["argv"][0].asString(), game_ + "/ZERATHYN.exe");
  // The second argument is the md5 of the version map text, not of the game file.
  EXPECT_EQ(seen["argv"][1].asString(), Md5Hex(map_));
  EXPECT_EQ(seen["cwd"].asString(), game_);
  EXPECT_EQ(seen["handOver"]["gid.txt"].asString(), "install-7");
  EXPECT_TRUE(GameRuns());
  struct stat info {};
  ASSERT_EQ(stat((game_ + "/ZERATHYN.exe").c_str(), &info), 0);
  // Each read bit gains its execute bit: 0644 has r for user, group and other, which gives 0755.
  EXPECT_EQ(info.st_mode & 0777, 0755) << "made executable as its read bits allow";
}

TEST_F(GameStartProcess, AGameNotAsInstalledDoesNotRunAndTheNoticeSaysWhy) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* named;
  };
  const std::string exe = game_ + "/ZERATHYN.exe";
  // Each case spoils the installed game in one way and names the text that the notice detail must
  // contain.
  const Case cases[] = {
      {"a link to the very program",
       [&] {
         home_.WriteFile("elsewhere/ZERATHYN.exe", fakeGame_);
         ASSERT_EQ(chmod(home_.Join("elsewhere/ZERATHYN.exe").c_str(), 0755), 0);
         std::filesystem::remove(exe);
         std::filesystem::create_symlink(home_.Join("elsewhere/ZERATHYN.exe"), exe);
       },
       "ZERATHYN.exe is a symbolic link"},
      {"other bytes", [&] { ASSERT_TRUE(WriteWholeFile(exe, fakeGame_ + "appended")); },
       "ZERATHYN.exe is not the installed file"},
      {"a game folder writable by others", [&] { ASSERT_EQ(chmod(game_.c_str(), 0777), 0); },
       "/game is writable by other users"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Install reinstalls before every case so that the spoilings do not pile up.
    Install();
    c.spoil();
    const size_t before = recorder_.dialogs.size();
    AskForTheGame();
    // The recorder is called on the UI thread, so the UI loop runs on this thread until a new
    // dialog comes in.
    EXPECT_TRUE(ui_.RunUntil([&] { return recorder_.dialogs.size() > before; }));
    for (size_t i = before; i < recorder_.dialogs.size(); ++i) {
      EXPECT_EQ(recorder_.dialogs[i].content, states::kStrGameNotStarted);
      EXPECT_NE(recorder_.dialogs[i].detail.find(c.named), std::string::npos) << recorder_.dialogs[i].detail;
    }
    EXPECT_FALSE(GameRuns());
    // No record file means the fake game never ran at all.
    EXPECT_FALSE(FileExists(game_ + "/fake_game_record.json"));
    EXPECT_EQ(home_.ReadFile("launcher/save/gid.txt"), "install-7") << "nothing handed over";
    // Puts the folder back to 0755 after each case, undoing the 0777 of the last case before
    // TearDown runs.
    ASSERT_EQ(chmod(game_.c_str(), 0755), 0);
  }
}

}  // namespace
}  // namespace zrn::test
