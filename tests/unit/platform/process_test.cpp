/*
 * Exercises process start and wait against real programs. SpawnProcess starts an argv, found
 * through PATH or relative to the caller's folder, and SpawnDescriptor starts a file that is
 * already open. WaitProcess takes a timeout in milliseconds, where 0 polls and -1 blocks, and
 * fills a ProcessExit with the exit code or the signal. Most tests spawn and then wait to the end,
 * so no child outlives its test. One test changes this thread's signal mask and one handler around
 * a start, then restores both right after.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

namespace zrn::platform {
namespace {

// Starts argv and blocks until it ends. EXPECT rather than ASSERT lets the helper return a value,
// and a failed start still prints its error text.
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
  // The script succeeds only if $1 is the literal word and exactly one argument follows "sh". So
  // exit code 0 with no signal proves that no shell split or expanded the word.
  EXPECT_EQ(exit.exit_code, 0);
  EXPECT_EQ(exit.signal, 0);
  EXPECT_EQ(RunToEnd({"false"}).exit_code, 1);  // found through PATH
}

TEST(Process, WorkingFolderAndRelativeProgram) {
  test::TempFolder folder;
  folder.WriteFile("sub/marker", "");
  SpawnOptions options;
  // working_folder applies to the child only: the script finds the marker in sub while this
  // process stays where it was.
  options.working_folder = folder.Join("sub");
  EXPECT_EQ(RunToEnd({"/bin/sh", "-c", "test -f marker"}, options).exit_code, 0);
  // A relative program is found from our folder, not from the new one.
  folder.WriteFile("bin/tool", "#!/bin/sh\nexit 7\n");
  ASSERT_EQ(chmod(folder.Join("bin/tool").c_str(), 0755), 0);
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  // This process moves into the temp folder so the relative bin/tool resolves there, while options
  // still sends the child to sub. The tool runs and exits 7 only if the lookup uses the caller's
  // folder.
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  ProcessExit relative = RunToEnd({"bin/tool"}, options);
  // The folder is restored before any check, so a failed expectation cannot leave the rest of the
  // test binary running in the temp folder.
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(relative.exit_code, 7);
  pid_t pid = 0;
  options.working_folder = folder.Join("missing");
  // A working folder that does not exist makes the start itself fail, rather than producing a
  // child that then fails.
  EXPECT_FALSE(SpawnProcess({"/bin/true"}, options, &pid));
}

TEST(Process, MissingProgramIsAnError) {
  pid_t pid = 0;
  std::string error;
  EXPECT_FALSE(SpawnProcess({"/nonexistent/program"}, {}, &pid, &error));
  // The error text names the program that could not run.
  EXPECT_NE(error.find("/nonexistent/program"), std::string::npos);
  // An empty argv is refused, even with no error string to fill.
  EXPECT_FALSE(SpawnProcess({}, {}, &pid));
}

TEST(Process, WaitTimesOutThenSeesTheSignalAndAliveFollows) {
  pid_t pid = 0;
  ASSERT_TRUE(SpawnProcess({"/bin/sleep", "600"}, {}, &pid));
  EXPECT_TRUE(IsProcessAlive(pid));
  // Against a 600 s sleep, both the single poll and a 20 ms wait must time out.
  EXPECT_EQ(WaitProcess(pid, 0), WaitResult::kTimedOut);
  EXPECT_EQ(WaitProcess(pid, 20), WaitResult::kTimedOut);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  ProcessExit exit;
  EXPECT_EQ(WaitProcess(pid, -1, &exit), WaitResult::kExited);
  EXPECT_EQ(exit.signal, SIGKILL);
  EXPECT_FALSE(IsProcessAlive(pid));
  // Once the exit has been reaped the pid is no longer our child, so a further wait gives kError
  // rather than kExited again.
  EXPECT_EQ(WaitProcess(pid, 0), WaitResult::kError);
}

TEST(Process, ZombieCountsAsEnded) {
  pid_t pid = 0;
  ASSERT_TRUE(SpawnProcess({"/bin/true"}, {}, &pid));
  siginfo_t info{};
  // Wait for the end without reaping: the child stays a zombie.
  ASSERT_EQ(waitid(P_PID, pid, &info, WEXITED | WNOWAIT), 0);
  // A zombie is not alive although its pid still exists. Because WNOWAIT left its status in place,
  // WaitProcess can still reap it as kExited.
  EXPECT_FALSE(IsProcessAlive(pid));
  EXPECT_EQ(WaitProcess(pid, 0), WaitResult::kExited);
}

// The program file is opened once; what its path names later is not run.
TEST(Process, DescriptorStartRunsTheOpenedFileWithItsArguments) {
  test::TempFolder folder;
  folder.WriteFile("work/marker", "");
  // The copy of sh is opened before its path is replaced by a copy of false. If the start went by
  // path, false would run and exit 1 instead of 5.
  std::filesystem::copy_file("/bin/sh", folder.Join("program"));
  const UniqueFd program(open(folder.Join("program").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(program.valid());
  std::filesystem::copy_file("/bin/false", folder.Join("other"));
  ASSERT_EQ(rename(folder.Join("other").c_str(), folder.Join("program").c_str()), 0);
  const UniqueFd work(open(folder.Join("work").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  SpawnOptions options;
  options.working_folder_fd = work.get();
  options.new_session = true;
  pid_t pid = 0;
  std::string error;
  // argv[0] is "game", not the file's name, so sh sees -c and the script. With sh -c the word
  // after the script becomes $0, hence the check for x.
  ASSERT_TRUE(SpawnDescriptor(program.get(), {"game", "-c", "test -f marker && test \"$0\" = x && exit 5", "x"},
                              options, &pid, &error))
      << error;
  ProcessExit exit;
  ASSERT_EQ(WaitProcess(pid, -1, &exit), WaitResult::kExited);
  EXPECT_EQ(exit.exit_code, 5);
}

TEST(Process, DescriptorStartReportsWhatCannotRunAndLeavesNoChild) {
  test::TempFolder folder;
  // The file is executable but has no valid program head. The exec therefore fails with ENOEXEC,
  // and the error must carry its text together with argv[0].
  folder.WriteFile("blob", "BSDIFN40 not a program");
  ASSERT_EQ(chmod(folder.Join("blob").c_str(), 0755), 0);
  const UniqueFd blob(open(folder.Join("blob").c_str(), O_RDONLY | O_CLOEXEC));
  pid_t pid = 0;
  std::string error;
  EXPECT_FALSE(SpawnDescriptor(blob.get(), {"ZERATHYN.exe"}, {}, &pid, &error));
  EXPECT_NE(error.find("ZERATHYN.exe"), std::string::npos) << error;
  EXPECT_NE(error.find("Exec format error"), std::string::npos) << error;
  SpawnOptions badFolder;
  badFolder.working_folder = folder.Join("missing");
  const UniqueFd sleeper(open("/bin/sleep", O_RDONLY | O_CLOEXEC));
  // A missing working folder also fails a start through a descriptor, and the error reports
  // ENOENT's text.
  EXPECT_FALSE(SpawnDescriptor(sleeper.get(), {"sleep", "600"}, badFolder, &pid, &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  siginfo_t info{};
  // With WNOHANG on P_ALL, waitid fails only when this process has no children at all. So any
  // child that a failed start created has already been reaped.
  EXPECT_NE(waitid(P_ALL, 0, &info, WEXITED | WNOHANG), 0) << "a failed start is reaped";
  // An invalid descriptor is refused.
  EXPECT_FALSE(SpawnDescriptor(-1, {"x"}, {}, &pid, &error));
}

// Starts "sleep 600" by its path or through its open file.
bool SleepByPath(const SpawnOptions& options, pid_t* pid) { return SpawnProcess({"/bin/sleep", "600"}, options, pid); }
// The file stays open only for the duration of the call.
bool SleepByDescriptor(const SpawnOptions& options, pid_t* pid) {
  const UniqueFd program(open("/bin/sleep", O_RDONLY | O_CLOEXEC));
  return SpawnDescriptor(program.get(), {"sleep", "600"}, options, pid);
}

// Blocked and ignored signals of ours are not the child's: each ends it.
TEST(Process, ChildStartsWithDefaultSignalsEvenWhenWeBlockOrIgnoreThem) {
  using Start = bool (*)(const SpawnOptions&, pid_t*);
  // Both ways of starting run the same checks, with SIGTERM and SIGINT each in turn, which makes
  // four children in all.
  for (const auto& [how, start] : {std::pair<const char*, Start>{"by path", SleepByPath},
                                   {"through its descriptor", SleepByDescriptor}}) {
    for (int signal : {SIGTERM, SIGINT}) {
      sigset_t block;
      sigset_t old;
      sigemptyset(&block);
      sigaddset(&block, SIGTERM);
      // SIGTERM is blocked and SIGINT is ignored only around the start. A child that inherited
      // either state would survive the kill below, and the blocking wait would never return.
      pthread_sigmask(SIG_BLOCK, &block, &old);
      struct sigaction ignore {};
      struct sigaction previous {};
      ignore.sa_handler = SIG_IGN;
      sigaction(SIGINT, &ignore, &previous);
      SpawnOptions options;
      options.new_session = true;
      pid_t pid = 0;
      const bool started = start(options, &pid);
      // The handler and mask are restored before any assertion, so a failed start cannot leave
      // this thread changed for later tests.
      sigaction(SIGINT, &previous, nullptr);
      pthread_sigmask(SIG_SETMASK, &old, nullptr);
      ASSERT_TRUE(started) << how;
      // With new_session the child leads its own session, so its session id equals its pid.
      EXPECT_EQ(getsid(pid), pid) << how << ": a session of its own";
      ASSERT_EQ(kill(pid, signal), 0);
      ProcessExit exit;
      EXPECT_EQ(WaitProcess(pid, -1, &exit), WaitResult::kExited);
      EXPECT_EQ(exit.signal, signal) << how;
    }
  }
}

}  // namespace
}  // namespace zrn::platform
