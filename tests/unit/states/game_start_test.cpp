// The game start of the game-entry state on a recording host: the game
// starts only as installed, from folders nobody else can change, and the
// hand-over files go through the game folder's descriptor.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "files/md5.h"
#include "platform/window_messages.h"
#include "states/enter_game_state.h"
#include "states/game_process.h"
#include "tests/unit/states/fake_host.h"

namespace zrn::states::test {
namespace {

// The executable's content: the installed map records its MD5 and size, so any other bytes on disk
// no longer match the map.
constexpr char kGameBytes[] = "the installed game";

// Builds an installed map whose single entry ZERATHYN.exe carries the MD5 and size of
// `executable`. For kGameBytes, "the installed game" is 18 characters, so the entry says size 18.
std::string InstalledMap(const std::string& executable) {
  return R"({"list": {"ZERATHYN.exe": {"md5": ")" + Md5Hex(executable) + R"(", "size": )" +
         std::to_string(executable.size()) + R"(}}, "version": "1_0_0"})";
}

// An installed game with a hand-over file waiting in the launcher's save folder.
void InstallGame(const TempFolder& folder) {
  // The executable, its matching map, and a hand-over file in the launcher's own save folder: the
  // test checks this last file to see whether a hand-over happened.
  folder.WriteFile("game/ZERATHYN.exe", kGameBytes);
  folder.WriteFile("game/version_map.txt", InstalledMap(kGameBytes));
  folder.WriteFile("save/gid.txt", "install-1");
}

class GameStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallGame(folder_);
    // Without this flag, entering the game-entry state would not go on to start the game.
    host_.state.startGameAfterCheck = true;
  }
  // Entering the state runs the whole check-and-start path at once on the fake host.
  void Enter() { host_.machine.SetState(std::make_unique<EnterGameState>(host_)); }

  TempFolder folder_;
  // Declared after folder_, so the folder already exists when the host is built from its path.
  FakeHost host_{folder_.path()};
};

// Each case spoils one thing; nothing starts, nothing is handed over, the
// window stays, and the notice's detail names what is wrong.
TEST_F(GameStartTest, AGameNotAsInstalledIsRefusedWithTheReason) {
  // `what` labels the trace, `spoil` damages one thing in a fresh install, and `named` is a piece
  // that the notice detail must contain.
  struct Case {
    const char* what;
    std::function<void(const TempFolder&)> spoil;
    const char* named;
  };
  // In the permission cases, mode 0646 adds only the others-write bit to the executable. Mode 0777
  // opens the game folder or the launcher root. The root case checks only the suffix, because the
  // temporary path differs on each run.
  const Case cases[] = {
      {"a link to the installed bytes",
       [](const TempFolder& f) {
         f.WriteFile("elsewhere/ZERATHYN.exe", kGameBytes);
         std::filesystem::remove(f.Join("game/ZERATHYN.exe"));
         // The link leads to identical bytes, so the MD5 would match; the refusal must come from
         // the link itself.
         std::filesystem::create_symlink(f.Join("elsewhere/ZERATHYN.exe"), f.Join("game/ZERATHYN.exe"));
       },
       "ZERATHYN.exe is a symbolic link"},
      {"other bytes", [](const TempFolder& f) { f.WriteFile("game/ZERATHYN.exe", "another program"); },
       "ZERATHYN.exe is not the installed file: its MD5 is "},
      {"a folder in its place",
       [](const TempFolder& f) {
         std::filesystem::remove(f.Join("game/ZERATHYN.exe"));
         std::filesystem::create_directory(f.Join("game/ZERATHYN.exe"));
       },
       "ZERATHYN.exe is not a regular file"},
      {"missing", [](const TempFolder& f) { std::filesystem::remove(f.Join("game/ZERATHYN.exe")); },
       "ZERATHYN.exe cannot be opened"},
      {"a map without it", [](const TempFolder& f) { f.WriteFile("game/version_map.txt", R"({"list": {}})"); },
       "the installed map names no ZERATHYN.exe"},
      {"an executable writable by others",
       [](const TempFolder& f) { ASSERT_EQ(chmod(f.Join("game/ZERATHYN.exe").c_str(), 0646), 0); },
       "ZERATHYN.exe is writable by other users"},
      {"a game folder writable by others",
       [](const TempFolder& f) { ASSERT_EQ(chmod(f.Join("game").c_str(), 0777), 0); },
       "/game is writable by other users"},
      {"a launcher folder writable by others",
       [](const TempFolder& f) { ASSERT_EQ(chmod(f.path().c_str(), 0777), 0); }, " is writable by other users"},
  };
  // Each case gets its own folder and host, so one case's damage never reaches the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    InstallGame(folder);
    c.spoil(folder);
    FakeHost host(folder.path());
    host.state.startGameAfterCheck = true;
    host.machine.SetState(std::make_unique<EnterGameState>(host));
    EXPECT_TRUE(host.gameStarts.empty());
    EXPECT_FALSE(host.Sent(kMsgHideMainWindow, 0, 0));
    // The hand-over file stays in the launcher's save folder and no copy appears in the game's.
    EXPECT_EQ(folder.ReadFile("save/gid.txt"), "install-1");
    EXPECT_FALSE(std::filesystem::exists(folder.Join("game/save/gid.txt")));
    EXPECT_EQ(host.dialogs.size(), 1u);
    for (const DialogRequest& notice : host.dialogs) {
      EXPECT_EQ(notice.content, kStrGameNotStarted);
      EXPECT_TRUE(notice.withDetail);
      EXPECT_NE(notice.detail.find(c.named), std::string::npos) << notice.detail;
    }
    EXPECT_TRUE(host.first) << "the first install is not over";
    // Puts the root back to owner-only, undoing the launcher-folder case before the temporary
    // folder goes away.
    ASSERT_EQ(chmod(folder.path().c_str(), 0700), 0);
  }
}

// A "save" folder that is a link elsewhere is not written through; the
// game, proven, still starts.
TEST_F(GameStartTest, HandOverFilesAreNotWrittenThroughALinkedSaveFolder) {
  folder_.WriteFile("elsewhere/.keep", "");
  // game/save becomes a link to a real folder, made beforehand by writing .keep.
  std::filesystem::create_directory_symlink(folder_.Join("elsewhere"), folder_.Join("game/save"));
  Enter();
  EXPECT_FALSE(std::filesystem::exists(folder_.Join("elsewhere/gid.txt")));
  // The hand-over file is left where it was, since writing through the link was refused.
  EXPECT_EQ(folder_.ReadFile("save/gid.txt"), "install-1") << "kept for the next start";
  EXPECT_EQ(host_.gameStarts.size(), 1u);
}

TEST_F(GameStartTest, AStartThatFailsShowsTheLauncherAndSaysWhy) {
  // The fake host fails the start with this text, and the notice detail must carry it word for
  // word.
  host_.gameStartError = "cannot start ZERATHYN.exe: Exec format error";
  Enter();
  EXPECT_TRUE(host_.Sent(kMsgShowLauncher, 0, 0));
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_EQ(host_.dialogs[0].content, kStrGameNotStarted);
  EXPECT_EQ(host_.dialogs[0].detail, host_.gameStartError);
  EXPECT_TRUE(host_.first);
}

}  // namespace
}  // namespace zrn::states::test
