#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace zrn::platform {
namespace {

ProcessExit RunToEnd(const std::vector<std::string>& argv, const SpawnOptions& options = {}) {
  pid_t pid = 0;
  std::string error;
  EXPECT_TRUE(SpawnProcess(argv, options, &pid, &error)) << error;
  ProcessExit exit;
  EXPECT_EQ(WaitProcess(pid, -1, &exit), WaitResult::kExited);
  return exit;
}

TEST(Process, ArgumentsArriveUnchangedWithoutAShell) {
  // Words a shell would expand or split arrive as they are.
  ProcessExit exit = RunToEnd({"/bin/sh", "-c", "test \"$1\" = '$HOME;*' && test $# -eq 1", "sh", "$HOME;*"});
  EXPECT_EQ(exit.exit_code, 0);
  EXPECT_EQ(exit.signal, 0);
  EXPECT_EQ(RunToEnd({"false"}).exit_code, 1);  // found through PATH
}

TEST(Process, WorkingFolderAndRelativeProgram) {
  test::TempFolder folder;
  folder.WriteFile("sub/marker", "");
  SpawnOptions options;
  options.working_folder = folder.Join("sub");
  EXPECT_EQ(RunToEnd({"/bin/sh", "-c", "test -f marker"}, options).exit_code, 0);
  // A relative program is found from our folder, not from the new one.
  folder.WriteFile("bin/tool", "#!/bin/sh\nexit 7\n");
  ASSERT_EQ(chmod(folder.Join("bin/tool").c_str(), 0755), 0);
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  ProcessExit relative = RunToEnd({"bin/tool"}, options);
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(relative.exit_code, 7);
  pid_t pid = 0;
  options.working_folder = folder.Join("missing");
  EXPECT_FALSE(SpawnProcess({"/bin/true"}, options, &pid));
}

TEST(Process, MissingProgramIsAnError) {
  pid_t pid = 0;
  std::string error;
  EXPECT_FALSE(SpawnProcess({"/nonexistent/program"}, {}, &pid, &error));
  EXPECT_NE(error.find("/nonexistent/program"), std::string::npos);
  EXPECT_FALSE(SpawnProcess({}, {}, &pid));
}

TEST(Process, WaitTimesOutThenSeesTheSignalAndAliveFollows) {
  pid_t pid = 0;
  ASSERT_TRUE(SpawnProcess({"/bin/sleep", "600"}, {}, &pid));
  EXPECT_TRUE(IsProcessAlive(pid));
  EXPECT_EQ(WaitProcess(pid, 0), WaitResult::kTimedOut);
  EXPECT_EQ(WaitProcess(pid, 20), WaitResult::kTimedOut);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  ProcessExit exit;
  EXPECT_EQ(WaitProcess(pid, -1, &exit), WaitResult::kExited);
  EXPECT_EQ(exit.signal, SIGKILL);
  EXPECT_FALSE(IsProcessAlive(pid));
  EXPECT_EQ(WaitProcess(pid, 0), WaitResult::kError);
}

TEST(Process, ZombieCountsAsEnded) {
  pid_t pid = 0;
  ASSERT_TRUE(SpawnProcess({"/bin/true"}, {}, &pid));
  siginfo_t info{};
  // Wait for the end without reaping: the child stays a zombie.
  ASSERT_EQ(waitid(P_PID, pid, &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(IsProcessAlive(pid));
  EXPECT_EQ(WaitProcess(pid, 0), WaitResult::kExited);
}

TEST(Process, ChildStartsWithDefaultSignalsEvenWhenWeBlockThem) {
  sigset_t block;
  sigset_t old;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  pid_t pid = 0;
  bool started = SpawnProcess({"/bin/sleep", "600"}, {}, &pid);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ASSERT_TRUE(started);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ProcessExit exit;
  EXPECT_EQ(WaitProcess(pid, -1, &exit), WaitResult::kExited);
  EXPECT_EQ(exit.signal, SIGTERM);
}

}  // namespace
}  // namespace zrn::platform
