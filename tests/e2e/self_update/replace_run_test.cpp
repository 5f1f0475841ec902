// The launcher's self-update with real processes: the exiting launcher's
// SelfReplace starts launcher_temp.exe, which installs the staged files,
// restarts the new launcher and deletes itself.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/window_messages.h"
#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "selfupdate/post_update_steps.h"
#include "selfupdate/executable_swap.h"
#include "selfupdate/self_replace.h"
#include "platform/fonts.h"
#include "platform/process.h"
#include "platform/unique_fd.h"
#include "platform/window_registry.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_folder.h"
#include "tools/publish/patch_generator.h"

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
  // The installed launcher map, naming `md5` as the executable's.
  void WriteLauncherMap(const std::string& md5) {
    home_.WriteFile("launcher/launcher_version_map.txt",
                    R"({"list": {"launcher.exe": {"md5": ")" + md5 + R"(", "size": 1}}, "version": "1.0.1"})");
  }
  // Runs `program` with "replace" and the three paths to its end; what it
  // says on stderr lands in `replaceLog_`.
  void RunReplace(const std::string& program, const std::string& source, const std::string& target,
                  const std::string& restart = "") {
    const platform::UniqueFd log(open(home_.Join("replace.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                                      0644));
    const platform::UniqueFd ourStderr(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0));
    dup2(log.get(), STDERR_FILENO);
    pid_t pid = 0;
    const bool started = platform::SpawnProcess({Path(program), "replace", source, target, restart}, {}, &pid);
    dup2(ourStderr.get(), STDERR_FILENO);
    ASSERT_TRUE(started);
    platform::ProcessExit exit;
    ASSERT_EQ(platform::WaitProcess(pid, 20000, &exit), platform::WaitResult::kExited);
    EXPECT_EQ(exit.exit_code, 0);
    replaceLog_ = home_.ReadFile("replace.log");
  }
  bool Exists(const std::string& relative) {
    struct stat info {};
    return stat(Path(relative).c_str(), &info) == 0;
  }
  // Stages `bytes` as the waiting executable, named by the installed map, and
  // runs the replace run from the temporary copy with `restart`.
  void ReplaceWith(const std::string& bytes, const std::string& restart) {
    WriteLauncherMap(Md5Hex(bytes));
    ASSERT_TRUE(WriteWholeFile(Path("update/launcher.exe"), bytes));
    ASSERT_TRUE(CopyFileReplacing(Path("launcher.exe"), Path("launcher_temp.exe")));
    RunReplace("launcher_temp.exe", "update/launcher.exe", "launcher.exe", restart);
  }
  std::string Installed() {
    std::string installed;
    EXPECT_TRUE(ReadWholeFile(Path("launcher.exe"), &installed));
    return installed;
  }
  // Nothing but the launcher's own files: no previous executable, no trial folder.
  void ExpectNoLeftovers(const std::string& label) {
    EXPECT_FALSE(Exists(std::string("launcher.exe") + kPreviousSuffix)) << label;
    for (const auto& entry : std::filesystem::directory_iterator(Path(""))) {
      EXPECT_EQ(entry.path().filename().string().find("launcher_trial"), std::string::npos) << label;
    }
  }
  // The bytes of the program that registered the launcher's main window.
  std::string RunningLauncher() {
    int64_t handle = 0;
    EXPECT_TRUE(Eventually([&] { return (handle = platform::FindWindowByOwnHandleProperty(kMainWindowProperty)); }));
    platform::WindowInfo window;
    std::string running;
    EXPECT_TRUE(platform::GetWindowInfo(handle, &window));
    EXPECT_TRUE(ReadWholeFile("/proc/" + std::to_string(window.pid) + "/exe", &running));
    return running;
  }

  test::TempHome home_;
  std::string newBuild_;
  std::string replaceLog_;
};

TEST_F(ReplaceRun, InstallsExecutableRuntimeAndFontThenRestartsAndDeletesItself) {
  home_.WriteFile("launcher/update/new.ttf", "font bytes");
  ASSERT_TRUE(WriteJsonStringList(Path("update/font_update.txt"), {"new.ttf"}));
  WriteLauncherMap(Md5Hex(newBuild_));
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

  // The restarted launcher is the new build; it registered its window, so the previous one went.
  EXPECT_EQ(RunningLauncher(), newBuild_);
  ExpectNoLeftovers("after the restart");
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

// A waiting executable becomes the launcher only when it is complete and is
// the one the installed launcher map names; otherwise the running one stays.
TEST_F(ReplaceRun, AnUnprovenWaitingExecutableIsNotInstalled) {
  struct Case {
    const char* what;
    bool tampered;
    bool resumeFileLeft;
    bool mapped;
  };
  const Case cases[] = {{"tampered", true, false, true},
                        {"download not complete", false, true, true},
                        {"no launcher map", false, false, false}};
  std::string running;
  ASSERT_TRUE(ReadWholeFile(Path("launcher.exe"), &running));
  for (const Case& c : cases) {
    RemoveFile(Path("launcher_version_map.txt"));
    RemoveFile(Path("update/launcher.exe.cfg"));
    if (c.mapped) WriteLauncherMap(Md5Hex(newBuild_));
    ASSERT_TRUE(WriteWholeFile(Path("update/launcher.exe"), c.tampered ? newBuild_ + "tampered" : newBuild_));
    if (c.resumeFileLeft) home_.WriteFile("launcher/update/launcher.exe.cfg", "{}");
    ASSERT_TRUE(CopyFileReplacing(Path("launcher.exe"), Path("launcher_temp.exe")));
    RunReplace("launcher_temp.exe", "update/launcher.exe", "launcher.exe");
    std::string installed;
    ASSERT_TRUE(ReadWholeFile(Path("launcher.exe"), &installed));
    EXPECT_EQ(installed, running) << c.what;
    EXPECT_FALSE(Exists("launcher_temp.exe")) << c.what;
  }
}

// A signed map may name bytes that no machine here runs (a patch, a build
// for another processor): they never become the launcher, which still starts.
TEST_F(ReplaceRun, AStagedFileThatIsNoProgramForThisMachineIsRefused) {
  std::string patch, error;
  ASSERT_TRUE(publish::CreatePatchBytes("old launcher bytes", "new launcher bytes", &patch, &error)) << error;
  std::string otherMachine = newBuild_;
  const bool x86 = static_cast<unsigned char>(otherMachine[EI_NIDENT + 2]) == EM_X86_64;
  otherMachine[EI_NIDENT + 2] = static_cast<char>(x86 ? EM_AARCH64 : EM_X86_64);
  std::string otherWordSize = newBuild_;
  otherWordSize[EI_CLASS] = otherWordSize[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64;
  const std::string running = Installed();
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  for (const Case& c : {Case{"a patch file", patch, "it is not an ELF program"},
                        Case{"a build for another processor", otherMachine, "built for another processor"},
                        Case{"a build of another word size", otherWordSize, "word size"}}) {
    ReplaceWith(c.bytes, "");
    EXPECT_EQ(Installed(), running) << c.what;
    EXPECT_NE(replaceLog_.find(c.reason), std::string::npos) << c.what << ": " << replaceLog_;
    EXPECT_EQ(home_.ReadFile("launcher/update/launcher.exe"), c.bytes) << c.what << " stays out of place";
    ExpectNoLeftovers(c.what);
  }
  pid_t pid = 0;
  ASSERT_TRUE(platform::SpawnProcess({Path("launcher.exe")}, {}, &pid));
  EXPECT_EQ(RunningLauncher(), running);
}

// Without a restart nothing would show that the new launcher starts, so a
// trial copy runs first: only a launcher that gets through it is installed.
TEST_F(ReplaceRun, WithoutARestartOnlyALauncherThatRunsHereIsInstalled) {
  std::string endsAtOnce;
  ASSERT_TRUE(ReadWholeFile("/bin/false", &endsAtOnce));
  const std::string running = Installed();
  ReplaceWith(endsAtOnce, "");
  EXPECT_EQ(Installed(), running) << "a program of this machine that is no launcher";
  ExpectNoLeftovers("refused after its trial");
  ReplaceWith(newBuild_, "");
  EXPECT_EQ(Installed(), newBuild_);
  ExpectNoLeftovers("installed after its trial");
  EXPECT_EQ(platform::FindWindowByOwnHandleProperty(kMainWindowProperty), 0) << "nothing restarted";
}

// A new launcher that ends before it shows its window is taken back: the
// previous executable is put in place again and started instead.
TEST_F(ReplaceRun, ANewLauncherThatFailsToStartIsRolledBack) {
  std::string endsAtOnce;
  ASSERT_TRUE(ReadWholeFile("/bin/false", &endsAtOnce));
  const std::string running = Installed();
  ReplaceWith(endsAtOnce, "./launcher.exe");
  EXPECT_EQ(Installed(), running);
  ExpectNoLeftovers("after the rollback");
  EXPECT_EQ(RunningLauncher(), running);
}

TEST_F(ReplaceRun, TheReplaceCommandRunByHandKeepsTheLauncher) {
  RunReplace("launcher.exe", "", "");
  EXPECT_TRUE(Exists("launcher.exe"));
  EXPECT_EQ(home_.ReadFile("launcher/cef/locales/de.pak"), "pak") << "the run itself still happens";
}

}  // namespace
}  // namespace zrn
