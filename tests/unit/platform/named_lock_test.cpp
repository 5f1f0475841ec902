/*
 * Tests NamedLock, a lock identified by a name, under a temporary home. A second holder is refused
 * even inside the same process until the first releases. Probe reports the state without keeping
 * the lock. A moved lock stays held, and destroying it frees the name. Names that look like paths
 * are refused with an "invalid lock name" error.
 */
#include "platform/named_lock.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace zrn::platform {
namespace {

TEST(NamedLock, SecondHolderInTheSameProcessIsRefusedUntilRelease) {
  test::TempHome home;
  NamedLock first;
  NamedLock second;
  ASSERT_EQ(first.Acquire("_ZRN_LAUNCHER_"), NamedLock::Result::kAcquired);
  EXPECT_TRUE(first.held());
  EXPECT_EQ(second.Acquire("_ZRN_LAUNCHER_"), NamedLock::Result::kHeldElsewhere);
  EXPECT_FALSE(second.held());
  EXPECT_EQ(NamedLock::Probe("_ZRN_LAUNCHER_"), NamedLock::Result::kHeldElsewhere);
  // A different name is free while the first is held, so locking is per name.
  EXPECT_EQ(NamedLock::Probe("_KELD_Instance_"), NamedLock::Result::kAcquired);
  first.Release();
  EXPECT_EQ(NamedLock::Probe("_ZRN_LAUNCHER_"), NamedLock::Result::kAcquired);
  EXPECT_EQ(second.Acquire("_ZRN_LAUNCHER_"), NamedLock::Result::kAcquired);
}

TEST(NamedLock, MovedLockStaysHeldAndDestructionReleases) {
  test::TempHome home;
  {
    NamedLock lock;
    ASSERT_EQ(lock.Acquire("moved"), NamedLock::Result::kAcquired);
    // After the move the new object holds the lock; leaving the scope destroys it and frees the
    // name.
    NamedLock moved = std::move(lock);
    EXPECT_TRUE(moved.held());
    EXPECT_EQ(NamedLock::Probe("moved"), NamedLock::Result::kHeldElsewhere);
  }
  EXPECT_EQ(NamedLock::Probe("moved"), NamedLock::Result::kAcquired);
}

TEST(NamedLock, NamesAreNotPaths) {
  test::TempHome home;
  for (const char* name : {"", ".", "..", "../escape", "a/b", "/abs", "new\nline"}) {
    NamedLock lock;
    std::string error;
    EXPECT_FALSE(NamedLock::IsValidName(name)) << name;
    EXPECT_EQ(lock.Acquire(name, &error), NamedLock::Result::kError) << name;
    EXPECT_NE(error.find("invalid lock name"), std::string::npos);
  }
  EXPECT_TRUE(NamedLock::IsValidName("_KELD_Instance_"));
}

}  // namespace
}  // namespace zrn::platform
