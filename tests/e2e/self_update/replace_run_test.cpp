// The launcher's self-update with real processes: the exiting launcher's
// SelfReplace starts launcher_temp.exe, which installs the staged files,
// restarts the new launcher and deletes itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/window_messages.h"
#include "files/file_io.h"
#include "files/json_util.h"
#include "selfupdate/post_update_steps.h"
#include "selfupdate/self_replace.h"
#include "platform/fonts.h"
#include "platform/process.h"
#include "platform/window_registry.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

using namespace std::chrono_literals;
using zrn::test::Eventually;

class ReplaceRun : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.WriteFile("launcher/update/.keep", "");
    ASSERT_TRUE(CopyFileReplacing(test::BinDir() + "/launcher.exe", Path("launcher.exe")));
    // A runnable "newer build": the same program with other trailing bytes.
    ASSERT_TRUE(ReadWholeFile(Path("launcher.exe"), &newBuild_));
    newBuild_ += "\nzrn-test-build-2\n";
    ASSERT_TRUE(WriteWholeFile(Path("update/launcher.exe"), newBuild_));
    home_.WriteFile("launcher/update/cef/locales/de.pak", "pak");
    ASSERT_TRUE(WriteJsonStringList(Path("update/cef_update.txt"), {"cef/locales/de.pak", "cef/../../escape.pak"}));
  }
  void TearDown() override {
    int64_t window = platform::FindWindowByOwnHandleProperty(kMainWindowProperty);
    platform::WindowInfo info;
    if (window != 0 && platform::GetWindowInfo(window, &info)) kill(info.pid, SIGTERM);
  }
  std::string Path(const std::string& relative) { return home_.Join("launcher/" + relative); }
  bool Exists(const std::string& relative) {
    struct stat info {};
    return stat(Path(relative).c_str(), &info) == 0;
  }

  test::TempHome home_;
  std::string newBuild_;
};

TEST_F(ReplaceRun, InstallsExecutableRuntimeAndFontThenRestartsAndDeletesItself) {
  home_.WriteFile("launcher/update/new.ttf", "font bytes");
  ASSERT_TRUE(WriteJsonStringList(Path("update/font_update.txt"), {"new.ttf"}));
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(Path("").c_str()), 0);
  bool started = SelfReplace("./launcher.exe", true);
  ASSERT_EQ(chdir(previous), 0);
  ASSERT_TRUE(started);
  EXPECT_FALSE(SelfReplace("./launcher.exe", true)) << "one replace run per process";

  ASSERT_TRUE(Eventually([&] { return !Exists("launcher_temp.exe"); })) << "the copy deletes itself";
  std::string installed;
  ASSERT_TRUE(ReadWholeFile(Path("launcher.exe"), &installed));
  EXPECT_EQ(installed, newBuild_);
  struct stat info {};
  ASSERT_EQ(stat(Path("launcher.exe").c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR) << "still executable";
  EXPECT_EQ(home_.ReadFile("launcher/cef/locales/de.pak"), "pak");
  EXPECT_FALSE(Exists("../escape.pak"));
  EXPECT_EQ(home_.ReadFile("data/fonts/new.ttf"), "font bytes");
  EXPECT_FALSE(Exists("update/cef_update.txt"));
  EXPECT_FALSE(Exists("update/font_update.txt"));

  // The restarted launcher is the new build.
  ASSERT_TRUE(Eventually([] { return platform::FindWindowByOwnHandleProperty(kMainWindowProperty) != 0; }));
  platform::WindowInfo window;
  ASSERT_TRUE(platform::GetWindowInfo(platform::FindWindowByOwnHandleProperty(kMainWindowProperty), &window));
  std::string running;
  ASSERT_TRUE(ReadWholeFile("/proc/" + std::to_string(window.pid) + "/exe", &running));
  EXPECT_EQ(running, newBuild_);
}

TEST_F(ReplaceRun, BrowserOnlyRunHasThreeEmptyPathsAndRestartsNothing) {
  ASSERT_TRUE(CopyFileReplacing(Path("launcher.exe"), Path("launcher_temp.exe")));
  pid_t pid = 0;
  ASSERT_TRUE(platform::SpawnProcess({Path("launcher_temp.exe"), "replace", "", "", ""}, {}, &pid));
  platform::ProcessExit exit;
  ASSERT_EQ(platform::WaitProcess(pid, 20000, &exit), platform::WaitResult::kExited);
  EXPECT_EQ(exit.exit_code, 0);
  EXPECT_FALSE(Exists("launcher_temp.exe"));
  EXPECT_EQ(home_.ReadFile("launcher/cef/locales/de.pak"), "pak");
  std::string installed;
  ASSERT_TRUE(ReadWholeFile(Path("launcher.exe"), &installed));
  EXPECT_NE(installed, newBuild_) << "no executable copy without paths";
  EXPECT_EQ(platform::FindWindowByOwnHandleProperty(kMainWindowProperty), 0) << "nothing restarted";
}

}  // namespace
}  // namespace zrn
