// The engine gives way to the game: while the game runs, the threads that
// move, write and hash bytes are in the background (or the transfers wait,
// by the player's choice), and everything is back when it ends. The levels
// are read from the kernel for each thread.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>

#include "files/md5.h"
#include "platform/thread_priority.h"
#include "tests/integration/transfer/transfer_doubles.h"
#include "tests/support/fault_server.h"
#include "tests/support/thread_levels.h"
#include "transfer/transfer_names.h"

namespace zrn::test {
namespace {

using platform::ThreadPriority;
using namespace zrn::transfer;

class PlayingSettings : public FixedSettings {
 public:
  PlayingMode DownloadWhilePlaying() const override { return mode; }
  std::atomic<PlayingMode> mode{PlayingMode::kBackground};
};

class GameYieldDownloadTest : public DownloaderFixture {
 protected:
  void SetUp() override {
    DownloaderFixture::SetUp();
    if (!MayRaiseThreadsAgain()) GTEST_SKIP() << "this process may not raise a thread's priority again";
    config_.settings = &playing_;
    config_.gameRunning = [this] { return game_.load(); };
    Initialize();
    downloader_.SetMirrors({server_.BaseUrl()});
  }
  // Starts a 2 MB download that stops after 256 KiB until released, with its
  // progress saved on the way (the saver's thread runs).
  std::string StartHeld() {
    bytes_ = SeededBytes(2000000, 4);
    server_.SetFile("y.bin", bytes_);
    server_.AddFault("y.bin", {.kind = Fault::Kind::kHold, .bytes = 262144, .times = 1});
    tickStep_ = 1000;  // every pass is a new second: the game is looked at every pass
    const DownloadTarget target{temp_.Join("game"), "y.bin"};
    downloader_.DownloadFile("y.bin", target, Md5Hex(bytes_), bytes_.size(), Record(), nullptr, 1);
    EXPECT_TRUE(PumpUntil([&] { return downloader_.downloadedBytes() == 262144; }));
    return bytes_;
  }
  // Every member's level as the kernel reports it.
  bool All(bool (*check)(pid_t)) const {
    const std::vector<pid_t> members = downloader_.backgroundThreads().Members();
    return !members.empty() && std::all_of(members.begin(), members.end(), check);
  }

  PlayingSettings playing_;
  std::atomic<bool> game_{false};
  FaultServer server_;
  std::string bytes_;
};

TEST_F(GameYieldDownloadTest, ThreadsGoToTheBackgroundWhileTheGameRunsAndComeBackAfter) {
  StartHeld();
  // The worker (this test's thread) and the saver's thread, which joins as it starts.
  ASSERT_TRUE(PumpUntil([&] { return downloader_.backgroundThreads().Members().size() >= 2; }));
  const std::vector<pid_t> members = downloader_.backgroundThreads().Members();
  EXPECT_NE(std::find(members.begin(), members.end(), ThreadPriority::CurrentThreadId()), members.end());
  EXPECT_TRUE(All(AtNormalLevel));

  game_ = true;
  downloader_.Pump();
  EXPECT_TRUE(All(InBackground));
  EXPECT_FALSE(downloader_.HeldForGame());
  EXPECT_EQ(downloader_.workingCount(), 1u);  // it goes on, in the background

  game_ = false;
  downloader_.Pump();
  EXPECT_TRUE(All(AtNormalLevel));
  server_.ReleaseHeld();
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_TRUE(All(AtNormalLevel));  // the verifier's threads joined at the normal level
}

TEST_F(GameYieldDownloadTest, FullSpeedLeavesEveryThreadAlone) {
  playing_.mode = PlayingMode::kFullSpeed;
  StartHeld();
  game_ = true;
  downloader_.Pump();
  EXPECT_TRUE(All(AtNormalLevel));
  EXPECT_FALSE(downloader_.HeldForGame());
}

// Pausing for the game stops the running range (a paused one would run out
// its time-out during a long game); it continues from its next byte after.
TEST_F(GameYieldDownloadTest, PauseHoldsTheTransfersUntilTheGameEnds) {
  playing_.mode = PlayingMode::kPause;
  StartHeld();
  game_ = true;
  downloader_.Pump();
  EXPECT_TRUE(downloader_.HeldForGame());
  EXPECT_EQ(downloader_.workingCount(), 0u);
  EXPECT_EQ(downloader_.waitingCount(), 1u);
  server_.ReleaseHeld();
  for (int i = 0; i < 20; ++i) downloader_.Pump();
  EXPECT_EQ(server_.RequestsFor("y.bin").size(), 1u);  // nothing starts while the game runs
  EXPECT_TRUE(outcomes_.empty());

  game_ = false;
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(temp_.ReadFile("game/y.bin"), bytes_);
  const std::vector<RecordedRequest> requests = server_.RequestsFor("y.bin");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].range, "bytes=262144-1999999");
  EXPECT_TRUE(All(AtNormalLevel));
}

}  // namespace
}  // namespace zrn::test
