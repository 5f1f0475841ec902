/*
 * Checks ThreadPriority on a ParkedThread, a second thread whose tid the test can target. Lower
 * must make it idle for the CPU (SCHED_IDLE or nice 19) and for disk. Raise must restore exactly
 * what Read returned before. Raising back may need privileges, so test::MayRaiseThreadsAgain
 * decides which outcome is expected.
 */
#include "platform/thread_priority.h"

#include <gtest/gtest.h>
#include <sched.h>

#include "tests/support/parked_thread.h"
#include "tests/support/thread_levels.h"

namespace zrn::platform {
namespace {

TEST(ThreadPriorityTest, LoweredThreadIsIdleForCpuAndDiskAndComesBack) {
  test::ParkedThread other;
  const auto before = ThreadPriority::Read(other.tid());
  ASSERT_TRUE(before.has_value());
  ASSERT_EQ(before->policy, SCHED_OTHER);

  ThreadPriority priority(other.tid());
  EXPECT_TRUE(priority.Lower());
  const auto lowered = ThreadPriority::Read(other.tid());
  ASSERT_TRUE(lowered.has_value());
  EXPECT_TRUE(lowered->policy == SCHED_IDLE || lowered->nice == 19) << lowered->policy << " " << lowered->nice;
  EXPECT_EQ(lowered->ioClass, ThreadPriority::kIoClassIdle);
  // The caller's own thread is untouched.
  EXPECT_EQ(ThreadPriority::Read(ThreadPriority::CurrentThreadId())->policy, SCHED_OTHER);

  // Whether or not raising is allowed, the io class comes back. When raising is refused, lowered()
  // stays true.
  const bool raised = priority.Raise();
  const auto after = ThreadPriority::Read(other.tid());
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->ioClass, before->ioClass);
  if (test::MayRaiseThreadsAgain()) {
    EXPECT_TRUE(raised);
    EXPECT_EQ(*after, *before);
    EXPECT_FALSE(priority.lowered());
  } else {
    EXPECT_FALSE(raised);
    EXPECT_TRUE(priority.lowered());
  }
}

TEST(ThreadPriorityTest, LoweringTwiceKeepsTheFirstNormalLevel) {
  if (!test::MayRaiseThreadsAgain()) GTEST_SKIP() << "this process may not raise a thread's priority again";
  test::ParkedThread other;
  const auto before = ThreadPriority::Read(other.tid());
  ThreadPriority priority(other.tid());
  EXPECT_TRUE(priority.Lower());
  // The second Lower must not record the idle state as the level to return to, or Raise would
  // leave the thread idle.
  EXPECT_TRUE(priority.Lower());
  EXPECT_TRUE(priority.Raise());
  EXPECT_EQ(ThreadPriority::Read(other.tid()), before);
}

}  // namespace
}  // namespace zrn::platform
