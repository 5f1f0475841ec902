/*
 * Checks GameYield, which calls a callback to see whether the game runs and, by the PlayingMode,
 * moves the threads of a BackgroundThreads group to background priority and may hold work. It
 * looks at most once a second unless the mode changes. A thread belongs to the group while a
 * Membership object for it exists; joining a group already in the background lowers the thread,
 * and leaving brings it back to normal. Priority tests are skipped where the process may not raise
 * a thread again.
 */
#include "transfer/game_yield.h"

#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <vector>

#include "tests/support/parked_thread.h"
#include "tests/support/thread_levels.h"

namespace zrn {
namespace {

using platform::ThreadPriority;
using test::AtNormalLevel;
using test::InBackground;
using test::MayRaiseThreadsAgain;

// A thread that is a member of the group for its whole life, as the
// verifier's and the saver's threads are.
test::ParkedThread Member(BackgroundThreads* group) {
  // The Membership lives until the thread is released from park, so the thread stays in the group
  // for its whole run.
  return test::ParkedThread([group](const std::function<void()>& park) {
    const BackgroundThreads::Membership member(group);
    park();
  });
}

struct YieldCase {
  const char* name;
  PlayingMode mode;
  bool gameRunning;
  bool background;
  bool holding;
};

class GameYieldTest : public ::testing::TestWithParam<YieldCase> {};

// Full speed leaves members at normal level even with the game running. Background lowers them,
// and pause lowers them and holds as well. Tick 6000 is a second after 5000, so the second Update
// looks again, finds the game gone, and undoes both.
TEST_P(GameYieldTest, MembersFollowTheGameByTheChosenMode) {
  if (!MayRaiseThreadsAgain()) GTEST_SKIP() << "this process may not raise a thread's priority again";
  const YieldCase& c = GetParam();
  BackgroundThreads group;
  const test::ParkedThread verifier = Member(&group);
  bool game = c.gameRunning;
  // The callback reads `game` by reference, so changing it changes the next look.
  GameYield yield(group, [&game] { return game; });

  yield.Update(5000, c.mode);
  EXPECT_EQ(InBackground(verifier.tid()), c.background);
  EXPECT_EQ(AtNormalLevel(verifier.tid()), !c.background);
  EXPECT_EQ(yield.holding(), c.holding);
  EXPECT_EQ(yield.gameRunning(), c.gameRunning);

  game = false;  // the game ends: everything is back at the next look
  yield.Update(6000, c.mode);
  EXPECT_TRUE(AtNormalLevel(verifier.tid()));
  EXPECT_FALSE(yield.holding());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameYieldTest,
    ::testing::Values(YieldCase{"NoGame", PlayingMode::kBackground, false, false, false},
                      YieldCase{"FullSpeed", PlayingMode::kFullSpeed, true, false, false},
                      YieldCase{"Background", PlayingMode::kBackground, true, true, false},
                      YieldCase{"Pause", PlayingMode::kPause, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The callback always answers true. 900 is only 800 after 100, so there is no look. 1100 is 1000
// after 100, so it looks. At 1200 the mode change forces a look, and with the game running, pause
// holds.
TEST(GameYieldLookTest, LooksOnceASecondOrWhenTheModeChanges) {
  BackgroundThreads group;
  int looks = 0;
  GameYield yield(group, [&looks] { return ++looks > 0; });
  yield.Update(100, PlayingMode::kBackground);
  yield.Update(900, PlayingMode::kBackground);
  EXPECT_EQ(looks, 1);
  yield.Update(1100, PlayingMode::kBackground);
  EXPECT_EQ(looks, 2);
  yield.Update(1200, PlayingMode::kPause);
  EXPECT_EQ(looks, 3);
  EXPECT_TRUE(yield.holding());
  yield.Update(50, PlayingMode::kPause);  // the tick wrapped: the difference counts
  EXPECT_EQ(looks, 4);
}

// SetBackground comes before the thread joins; joining then lowers it, and Members lists the
// thread ids in the group.
TEST(BackgroundThreadsTest, LateMembersTakeTheLevelAndLeaversGetTheirsBack) {
  if (!MayRaiseThreadsAgain()) GTEST_SKIP() << "this process may not raise a thread's priority again";
  BackgroundThreads group;
  group.SetBackground(true);
  test::ParkedThread late = Member(&group);
  EXPECT_TRUE(InBackground(late.tid()));
  EXPECT_EQ(group.Members(), std::vector<pid_t>{late.tid()});

  // The caller's thread leaves while the group is in the background: it goes
  // on at its normal level.
  std::optional<BackgroundThreads::Membership> self(&group);
  const pid_t me = ThreadPriority::CurrentThreadId();
  EXPECT_TRUE(InBackground(me));
  self.reset();
  EXPECT_TRUE(AtNormalLevel(me));

  // Ending the thread destroys its Membership, which empties the group.
  late.End();
  EXPECT_TRUE(group.Members().empty());
  group.SetBackground(false);
}

}  // namespace
}  // namespace zrn
