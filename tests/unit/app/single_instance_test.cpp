// Locks that cannot be checked: a runtime folder another user created first
// must not make the launcher believe it is alone.
#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "states/game_process.h"
#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

TEST(UncheckableLocks, AForeignRuntimeFolderCountsAsHeld) {
  test::TempHome home;
  // A folder of another user: as root we can make one; otherwise "/" is one.
  std::string foreign = "/";
  if (geteuid() == 0) {
    foreign = home.Join("foreign");
    ASSERT_EQ(mkdir(foreign.c_str(), 0777), 0);
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
  }
  setenv("ZRN_RUNTIME_DIR", foreign.c_str(), 1);
  SingleInstance instance;
  EXPECT_NE(instance.Acquire(), SingleInstance::Outcome::kFirst) << "a second launcher would run";
  EXPECT_TRUE(states::IsGameRunning()) << "an update would rewrite a running game's files";
}

}  // namespace
}  // namespace zrn
