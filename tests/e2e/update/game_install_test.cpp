// launcher.exe as a real process against nginx: another program asks it for a
// game check with start (message 2026 (1, 1)); it installs the release that
// zrn-publish made, hands "gid.txt" and "TransToGame" to the game and starts
// the fake game as "ZERATHYN.exe" with the installed map's MD5, which then
// announces its window to the launcher.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "platform/named_lock.h"
#include "platform/process.h"
#include "platform/window_registry.h"
#include "tests/support/eventually.h"
#include "tests/support/nginx_server.h"
#include "tests/support/started_game.h"
#include "tests/support/publishing/test_release.h"
#include "tests/support/temp_folder.h"
#include "tools/publish/gate_writer.h"

namespace zrn::test {
namespace {

using namespace std::chrono_literals;

// A fixture with a temporary home that holds a copy of launcher.exe and its save folder, and a
// served folder behind nginx that Publish fills with a release and a gate answer.
class GameInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // nginx serves served_, so anything Publish writes there can be reached under BaseUrl().
    nginx_ = std::make_unique<NginxServer>(NginxOptions{.documentRoot = served_.path()});
    launcher_ = home_.Join("launcher");
    game_ = launcher_ + "/Zerathyn Game";
    home_.WriteFile("launcher/save/gid.txt", "install-42");
    // The launcher runs from its own folder in the home, so the test expects its save folder and
    // "Zerathyn Game" beside it.
    ASSERT_TRUE(CopyFileReplacing(BinDir() + "/launcher.exe", launcher_ + "/launcher.exe"));
    Json::Value gate(Json::objectValue);
    // The settings send the launcher to nginx's gate path and trust nginx's CA file.
    gate["GateURLs"].append(nginx_->BaseUrl() + "gate/");
    gate["CaFile"] = nginx_->caFile();
    home_.WriteFile("launcher/save/setting.json", JsonToText(gate));
    home_.WriteFile("launcher/save/gid.txt", "install-42");
  }

  // Each spawned launcher is killed with SIGKILL and waited for. Then the started game and any
  // program still running under the home folder are ended.
  void TearDown() override {
    for (pid_t pid : started_) {
      kill(pid, SIGKILL);
      (void)platform::WaitProcess(pid, 5000);
    }
    EndStartedGame();
    EndProgramsUnder(home_.path());
  }

  // Publishes release "1_0_0" with the fake game binary as ZERATHYN.exe and a 100000-byte data
  // file. Then it writes a gate answer that points at nginx and carries the TransToGame text the
  // test later expects to find handed to the game.
  void Publish() {
    std::string fakeGame;
    ASSERT_TRUE(ReadWholeFile(BinDir() + "/zrn-fake-game", &fakeGame));
    PublishRelease(served_.path(), "1_0_0",
                   {{"ZERATHYN.exe", fakeGame}, {"ZERATHYN_Data/level0", std::string(100000, 'L')}});
    // PublishRelease reports through gtest assertions, so a fatal failure inside it has to stop
    // Publish here.
    ASSERT_FALSE(HasFatalFailure());
    std::string error, path;
    publish::GateRequest gate;
    gate.root = served_.path();
    gate.bases = {nginx_->BaseUrl()};
    gate.game_version = "1_0_0";
    gate.trans_to_game = R"({"zone": "test"})";
    ASSERT_TRUE(publish::GateWriter::Write(gate, &path, &error)) << error;
  }

  TempHome home_;
  TempFolder served_;
  std::unique_ptr<NginxServer> nginx_;
  std::string launcher_;
  std::string game_;
  std::vector<pid_t> started_;
};

TEST_F(GameInstall, AskedByAnotherProgramTheLauncherInstallsAndStartsTheGame) {
  Publish();
  pid_t pid = 0;
  std::string error;
  ASSERT_TRUE(platform::SpawnProcess({launcher_ + "/launcher.exe"}, {}, &pid, &error)) << error;
  started_.push_back(pid);
  int64_t window = 0;
  // The window carrying this property is the one that message 2026 is posted to.
  ASSERT_TRUE(Eventually([&] { return (window = platform::FindWindowByOwnHandleProperty("_ZRN_LAUNCHER_")) != 0; }));
  // The launcher's own check ends (silently: no launcher release) before it takes requests.
  const std::string record = game_ + "/fake_game_record.json";
  // The message is posted again on each poll until the game's record or the installed map appears,
  // for up to 30s.
  ASSERT_TRUE(Eventually([&] {
    (void)platform::PostMessage(window, 2026, 1, 1);
    return FileExists(record) || FileExists(game_ + "/version_map.txt");
  }, 30s));
  std::string text;
  // The record can exist before the game has announced its window, so the test waits until it
  // mentions "announced".
  ASSERT_TRUE(Eventually([&] { return ReadWholeFile(record, &text) && text.find("announced") != std::string::npos; }));
  Json::Value seen;
  ASSERT_TRUE(ParseJson(text, &seen)) << text;

  std::string map;
  ASSERT_TRUE(ReadWholeFile(game_ + "/version_map.txt", &map));
  EXPECT_EQ(seen["argv"][0].asString(), game_ + "/ZERATHYN.exe");
  // The game's first argument must be the MD5 hex of version_map.txt exactly as it was installed.
  EXPECT_EQ(seen["argv"][1].asString(), Md5Hex(map));
  EXPECT_EQ(seen["cwd"].asString(), game_);
  EXPECT_EQ(seen["handOver"]["gid.txt"].asString(), "install-42");
  Json::Value trans;
  ASSERT_TRUE(ParseJson(seen["handOver"]["TransToGame"].asString(), &trans));
  EXPECT_EQ(trans["zone"].asString(), "test");
  EXPECT_TRUE(seen["announced"].asBool());
  // After the hand-over, gid.txt no longer stays in the launcher's save folder.
  EXPECT_FALSE(FileExists(launcher_ + "/save/gid.txt"));
  // Another process, not this test, must hold the lock "_KELD_Instance_".
  EXPECT_EQ(platform::NamedLock::Probe("_KELD_Instance_"), platform::NamedLock::Result::kHeldElsewhere);
}

}  // namespace
}  // namespace zrn::test
