// Named locks between two real processes.
#include <gtest/gtest.h>

#include "platform/named_lock.h"
#include "tests/integration/platform/peer_process.h"

namespace zrn::platform {
namespace {

using test::Eventually;
using test::PeerProcess;

// A holder killed with SIGKILL runs no cleanup, yet the lock is free right away: Probe just after
// Kill already gives kAcquired, with no waiting.
TEST(LocksBetweenProcesses, VanishesWhenTheHolderIsKilled) {
  test::TempHome home;
  PeerProcess peer({"lock", "_KELD_Instance_"});
  // The peer takes the lock some time after it is started, so the test waits for that first.
  ASSERT_TRUE(Eventually([] { return NamedLock::Probe("_KELD_Instance_") == NamedLock::Result::kHeldElsewhere; }));
  NamedLock lock;
  EXPECT_EQ(lock.Acquire("_KELD_Instance_"), NamedLock::Result::kHeldElsewhere);
  EXPECT_EQ(peer.Kill().signal, SIGKILL);
  EXPECT_EQ(NamedLock::Probe("_KELD_Instance_"), NamedLock::Result::kAcquired);
  EXPECT_EQ(lock.Acquire("_KELD_Instance_"), NamedLock::Result::kAcquired);
}

TEST(LocksBetweenProcesses, SecondProcessFindsItHeld) {
  test::TempHome home;
  NamedLock lock;
  ASSERT_EQ(lock.Acquire("_ZRN_LAUNCHER_"), NamedLock::Result::kAcquired);
  PeerProcess refused({"lock", "_ZRN_LAUNCHER_"});
  // The peer exits with 3 when it finds the lock held elsewhere.
  EXPECT_EQ(refused.Wait().exit_code, 3);
  lock.Release();
  PeerProcess holder({"lock", "_ZRN_LAUNCHER_"});
  // Once released, the name can be taken by another process.
  EXPECT_TRUE(Eventually([] { return NamedLock::Probe("_ZRN_LAUNCHER_") == NamedLock::Result::kHeldElsewhere; }));
}

// The peer is spawned while this process holds _ZRN_LAUNCHER_. After Release the name is free even
// though the child still runs, so the child does not hold it too.
TEST(LocksBetweenProcesses, SpawnedProgramsDoNotInheritOurLock) {
  test::TempHome home;
  NamedLock lock;
  ASSERT_EQ(lock.Acquire("_ZRN_LAUNCHER_"), NamedLock::Result::kAcquired);
  PeerProcess other({"lock", "unrelated"});  // lives on after we let go
  ASSERT_TRUE(Eventually([] { return NamedLock::Probe("unrelated") == NamedLock::Result::kHeldElsewhere; }));
  lock.Release();
  EXPECT_EQ(NamedLock::Probe("_ZRN_LAUNCHER_"), NamedLock::Result::kAcquired);
}

}  // namespace
}  // namespace zrn::platform
