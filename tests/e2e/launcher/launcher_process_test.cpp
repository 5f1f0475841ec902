// launcher.exe as real processes: single instance, maintenance command
// lines while an interactive launcher runs, and a clean close on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/window_messages.h"
#include "files/file_io.h"
#include "files/json_util.h"
#include "platform/process.h"
#include "platform/window_registry.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

using namespace std::chrono_literals;
using test::Eventually;

// Fixture that runs copies of launcher.exe from a temporary home; every process it starts is
// killed in TearDown unless ExitCodeOf has already waited for it.
class LauncherProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // The empty file gives the launcher folder that launcher.exe is copied into on the next line.
    home_.WriteFile("launcher/.keep", "");
    ASSERT_TRUE(CopyFileReplacing(test::BinDir() + "/launcher.exe", home_.Join("launcher/launcher.exe")));
  }
  void TearDown() override {
    // Only pids still in started_ are here, so a process already reaped by ExitCodeOf is never
    // signalled again.
    for (pid_t pid : started_) {
      kill(pid, SIGKILL);
      (void)platform::WaitProcess(pid, 5000);
    }
  }

  pid_t Start(std::vector<std::string> args = {}) {
    // The copied executable becomes the first argument, so callers pass only the command words.
    args.insert(args.begin(), home_.Join("launcher/launcher.exe"));
    pid_t pid = 0;
    std::string error;
    EXPECT_TRUE(platform::SpawnProcess(args, {}, &pid, &error)) << error;
    // Recorded at once so a test that fails before waiting still leaves no launcher running.
    started_.push_back(pid);
    return pid;
  }

  // Exit code of a process expected to end on its own.
  int ExitCodeOf(pid_t pid) {
    platform::ProcessExit exit;
    EXPECT_EQ(platform::WaitProcess(pid, 10000, &exit), platform::WaitResult::kExited);
    // The pid must come from Start and not have been waited on yet, since it is erased from
    // started_ here.
    started_.erase(std::find(started_.begin(), started_.end(), pid));
    // A death by signal is reported the shell's way: SIGKILL (9) gives 137, so 0 means a normal
    // exit with code 0.
    return exit.signal == 0 ? exit.exit_code : 128 + exit.signal;
  }

  // The tests read 0 as "no launcher has registered its main window".
  int64_t MainWindow() { return platform::FindWindowByOwnHandleProperty(kMainWindowProperty); }

  test::TempHome home_;
  std::vector<pid_t> started_;
};

TEST_F(LauncherProcess, SecondStartShowsTheFirstAndEndsAtOnce) {
  pid_t first = Start();
  ASSERT_TRUE(Eventually([&] { return MainWindow() != 0; }));
  platform::WindowInfo info;
  ASSERT_TRUE(platform::GetWindowInfo(MainWindow(), &info));
  EXPECT_EQ(info.pid, first);
  // The first launcher starts with its window hidden.
  EXPECT_EQ(info.properties["visible"], 0);

  // The second start ends with code 0 and wakes the first one instead of running itself.
  EXPECT_EQ(ExitCodeOf(Start()), 0);
  EXPECT_TRUE(Eventually([&] {
    return platform::GetWindowInfo(MainWindow(), &info) && info.properties["visible"] == 1;
  })) << "the hidden first launcher was asked to show itself";
  EXPECT_TRUE(platform::IsProcessAlive(first));
}

TEST_F(LauncherProcess, MaintenanceCommandsRunWhileALauncherRuns) {
  Start();
  ASSERT_TRUE(Eventually([&] { return MainWindow() != 0; }));
  home_.WriteFile("launcher/resources.zip", "skin");
  EXPECT_EQ(ExitCodeOf(Start({"make_version", "1_2_3"})), 0);
  Json::Value map;
  ASSERT_TRUE(ParseJson(home_.ReadFile("launcher/launcher_version_map.txt"), &map));
  EXPECT_EQ(map["version"].asString(), "1_2_3");
  // "skin" is 4 bytes, so the map records size 4 for resources.zip.
  EXPECT_EQ(map["list"]["resources.zip"]["size"].asInt(), 4);
  EXPECT_TRUE(map["list"].isMember("launcher.exe"));
  EXPECT_FALSE(map["list"].isMember("SourceHanSansCNBold.ttf")) << "missing files are left out";

  EXPECT_EQ(ExitCodeOf(Start({"make_version", ""})), 0);
  ASSERT_TRUE(ParseJson(home_.ReadFile("launcher/launcher_version_map.txt"), &map));
  // An empty version argument falls back to "1.0.0".
  EXPECT_EQ(map["version"].asString(), "1.0.0");

  // "replace" with too few elements is an ordinary start: the second instance ends at once.
  EXPECT_EQ(ExitCodeOf(Start({"replace", "x"})), 0);
}

TEST_F(LauncherProcess, SigtermClosesCleanlyAndFreesTheSingleInstance) {
  pid_t first = Start();
  ASSERT_TRUE(Eventually([&] { return MainWindow() != 0; }));
  kill(first, SIGTERM);
  EXPECT_EQ(ExitCodeOf(first), 0);
  EXPECT_EQ(MainWindow(), 0) << "the window left the registry on close";
  // A new start can take over only if SIGTERM released the single-instance lock.
  pid_t next = Start();
  ASSERT_TRUE(Eventually([&] { return MainWindow() != 0; })) << "the lock went with the first launcher";
  platform::WindowInfo info;
  ASSERT_TRUE(platform::GetWindowInfo(MainWindow(), &info));
  EXPECT_EQ(info.pid, next);
}

TEST_F(LauncherProcess, KilledLauncherLeavesNothingThatBlocksTheNextStart) {
  pid_t first = Start();
  ASSERT_TRUE(Eventually([&] { return MainWindow() != 0; }));
  kill(first, SIGKILL);
  // The exit code (137 here) is not checked; waiting only reaps the process.
  ExitCodeOf(first);
  pid_t next = Start();
  ASSERT_TRUE(Eventually([&] {
    platform::WindowInfo info;
    // Checking the pid shows the window belongs to the new launcher, not to the killed one.
    return platform::GetWindowInfo(MainWindow(), &info) && info.pid == next;
  }));
}

}  // namespace
}  // namespace zrn
