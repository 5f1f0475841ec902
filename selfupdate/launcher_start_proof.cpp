/*
 * Gives two ways to prove that a new launcher starts. StartAndAwaitMainWindow spawns the program
 * in its own session and polls the window registry until that pid owns a window whose main-window
 * property holds its own handle. TrialStartFailure makes a scratch folder, and RunTrial links or
 * copies the executable into it. RunTrial then runs the copy with make_version and a marker
 * version, and requires exit code 0 and a map carrying that marker. The scratch folder is removed
 * whatever the result.
 */
#include "selfupdate/launcher_start_proof.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <json/json.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "files/file_io.h"
#include "files/json_util.h"
#include "files/path_util.h"
#include "platform/process.h"
#include "platform/window_messages.h"
#include "platform/window_registry.h"
#include "selfupdate/make_version.h"
#include "selfupdate/self_replace.h"

namespace zrn {

namespace {

using namespace std::chrono_literals;

constexpr char kTrialVersion[] = "trial-start";
constexpr char kMakeVersionCommand[] = "make_version";
constexpr std::chrono::milliseconds kLookPeriod = 50ms;

// Scans the whole registry on each call, so the files of dead windows are also cleaned as it
// looks.
bool HasMainWindow(pid_t pid) {
  for (const platform::WindowInfo& window : platform::ListWindows()) {
    const auto own = window.properties.find(kMainWindowProperty);
    if (window.pid == pid && own != window.properties.end() && own->second == window.handle) return true;
  }
  return false;
}

std::string EndText(const platform::ProcessExit& exit) {
  return exit.signal != 0 ? "signal " + std::to_string(exit.signal) : "exit code " + std::to_string(exit.exit_code);
}

std::string Seconds(std::chrono::milliseconds limit) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " s";
}

// Waits after the kill, so the timed-out child is reaped here and not left behind.
void KillAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  (void)platform::WaitProcess(pid, -1);
}

// The trial itself, in the made scratch folder.
std::string RunTrial(const std::string& executable, const std::string& scratch, std::chrono::milliseconds limit) {
  const std::string copy = JoinPath(scratch, kLauncherExe);
  // A hard link avoids copying the whole file, and a copy is made where linking fails. Mode 0700
  // makes the result executable by its owner.
  if ((link(executable.c_str(), copy.c_str()) != 0 && !CopyFileReplacing(executable, copy)) ||
      chmod(copy.c_str(), 0700) != 0) {
    return "it cannot be copied for a trial start";
  }
  pid_t pid = 0;
  std::string error;
  if (!platform::SpawnProcess({copy, kMakeVersionCommand, kTrialVersion}, {}, &pid, &error)) return error;
  platform::ProcessExit exit;
  if (platform::WaitProcess(pid, static_cast<int>(limit.count()), &exit) != platform::WaitResult::kExited) {
    KillAndReap(pid);
    return "its trial start did not end within " + Seconds(limit);
  }
  if (exit.signal != 0 || exit.exit_code != 0) return "its trial start ended with " + EndText(exit);
  std::string text;
  Json::Value map;
  // Exit code 0 alone is not enough: only a map in the scratch folder carrying the marker version
  // shows that the copy ran the command it was given.
  if (!ReadWholeFile(JoinPath(scratch, kLauncherVersionMapFile), &text) || !ParseJson(text, &map) ||
      !map.isObject() || map["version"] != kTrialVersion) {
    return "its trial start did not run the launcher";
  }
  return {};
}

}  // namespace

std::string StartAndAwaitMainWindow(const std::string& program, std::chrono::milliseconds limit) {
  platform::SpawnOptions options;
  options.new_session = true;  // outlives the replace run
  pid_t pid = 0;
  std::string error;
  if (!platform::SpawnProcess({program}, options, &pid, &error)) return error;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!HasMainWindow(pid)) {
    platform::ProcessExit exit;
    // The timed wait doubles as the pause between registry scans. A 60 s limit therefore allows
    // roughly 1200 looks at most.
    if (platform::WaitProcess(pid, static_cast<int>(kLookPeriod.count()), &exit) == platform::WaitResult::kExited) {
      return "it ended with " + EndText(exit) + " before showing its window";
    }
    // Exit is checked before the deadline, so a program that ended is reported as ended, not as
    // late.
    if (std::chrono::steady_clock::now() > deadline) {
      KillAndReap(pid);
      return "it showed no window within " + Seconds(limit);
    }
  }
  return {};
}

std::string TrialStartFailure(const std::string& executable, const std::string& folder,
                              std::chrono::milliseconds limit) {
  std::string scratch = JoinPath(folder, "launcher_trial.XXXXXX");
  // mkdtemp replaces the trailing X's in place and creates a folder of unique name.
  if (mkdtemp(scratch.data()) == nullptr) return std::string("no folder for a trial start: ") + std::strerror(errno);
  const std::string why = RunTrial(executable, scratch, limit);
  std::error_code ignored;
  // Errors while removing the scratch folder are ignored, and the trial's reason is returned
  // either way.
  std::filesystem::remove_all(scratch, ignored);
  return why;
}

}  // namespace zrn
