#include "selfupdate/self_replace.h"

#include <unistd.h>

#include <json/json.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "files/path_util.h"
#include "files/working_folders.h"
#include "selfupdate/executable_format.h"
#include "selfupdate/executable_swap.h"
#include "selfupdate/launcher_start_proof.h"
#include "selfupdate/make_version.h"
#include "selfupdate/post_update_steps.h"
#include "platform/executable_path.h"
#include "platform/process.h"

namespace zrn {

namespace {

// The MD5 the launcher's installed map gives its executable: the entries are
// the members of "list" when there is one, else the top-level members.
std::string MappedExecutableMd5(const std::string& launcherFolder) {
  std::string text;
  Json::Value map;
  if (!ReadWholeFile(NormalizePath(launcherFolder, true) + kLauncherVersionMapFile, &text) ||
      !ParseJson(text, &map) || !map.isObject()) {
    return {};
  }
  const Json::Value& entries = map.isMember("list") && !map["list"].isNull() ? map["list"] : map;
  if (!entries.isObject() || !entries[kLauncherExe].isObject()) return {};
  const Json::Value& md5 = entries[kLauncherExe]["md5"];
  return md5.isString() ? md5.asString() : std::string();
}

std::string FolderOf(const std::string& path) {
  std::string folder, name;
  return SplitPath(path, &folder, &name) ? folder : ".";
}

// Why `source` must not become the launcher at `target`; empty when it may:
// it must be complete (no resume file left beside it), be the executable the
// installed launcher map names and a program this machine runs; without a
// restart to watch, a trial start must prove it runs here.
std::string ReplacementRefusal(const std::string& source, const std::string& target, bool restartFollows) {
  if (FileExists(source + kResumeFileSuffix)) return "its download is not complete";
  const std::string expected = MappedExecutableMd5(FolderOf(target));
  if (expected.empty()) return "the launcher map names no executable";
  std::string actual;
  if (!FileMd5Equals(source, expected, &actual)) return "its MD5 " + actual + " is not the map's " + expected;
  if (std::string foreign = ForeignProgramReason(source); !foreign.empty()) return foreign;
  return restartFollows ? std::string() : TrialStartFailure(source, FolderOf(target), kTrialStartLimit);
}

// Installs `source` over `target` when it may become the launcher; the swap
// keeps the previous executable until the new one has proven it starts.
std::optional<ExecutableSwap> InstallProven(const std::string& source, const std::string& target,
                                            bool restartFollows) {
  const std::string refusal = ReplacementRefusal(source, target, restartFollows);
  if (!refusal.empty()) {
    std::fprintf(stderr, "replace: %s stays the launcher; %s is not installed: %s\n", target.c_str(),
                 source.c_str(), refusal.c_str());
    return std::nullopt;
  }
  ExecutableSwap swap(target);
  if (!swap.Install(source)) {
    std::fprintf(stderr, "replace: %s stays the launcher; %s could not be copied over it\n", target.c_str(),
                 source.c_str());
    return std::nullopt;
  }
  return swap;
}

void StartProgram(const std::string& program) {
  platform::SpawnOptions options;
  options.new_session = true;
  pid_t pid = 0;
  (void)platform::SpawnProcess({program}, options, &pid);
}

// Starts the new launcher and keeps it only when it registers its window;
// otherwise the previous launcher is put back and started instead.
void RestartWatched(const std::string& program, ExecutableSwap& swap) {
  const std::string failure = StartAndAwaitMainWindow(program, kLauncherWindowLimit);
  if (failure.empty()) {
    swap.Commit();
    return;
  }
  std::fprintf(stderr, "replace: the new launcher did not start: %s; the previous one is put back\n",
               failure.c_str());
  if (swap.Restore()) StartProgram(program);
}

// Only the temporary copy removes itself: the same command run by hand from
// launcher.exe must not delete the launcher.
void DeleteOwnTemporaryCopy() {
  std::string self, folder, name;
  if (platform::ExecutablePath(&self) && SplitPath(self, &folder, &name) && name == kLauncherTempExe) {
    unlink(self.c_str());
  }
}

}  // namespace

bool SelfReplace(const std::string& restartPath, bool replaceExecutable) {
  static std::atomic<bool> started{false};
  if (started.exchange(true)) return false;
  std::string self = std::string("./") + kLauncherExe;
  std::string copy = std::string("./") + kLauncherTempExe;
  if (!CopyFileReplacing(self, copy)) return false;
  std::string source = replaceExecutable ? std::string(kUpdateFolder) + "/" + kLauncherExe : "";
  std::string target = replaceExecutable ? self : "";
  platform::SpawnOptions options;
  options.new_session = true;  // outlives the launcher that starts it
  pid_t pid = 0;
  return platform::SpawnProcess({copy, kReplaceCommand, source, target, restartPath}, options, &pid);
}

void FinishReplace(const std::string& source, const std::string& target, const std::string& restartPath) {
  std::this_thread::sleep_for(std::chrono::milliseconds(kReplaceWaitMs));
  const std::string restart = NormalizePath(restartPath, false);
  std::optional<ExecutableSwap> swap;
  if (!source.empty() && !target.empty()) {
    swap = InstallProven(NormalizePath(source, false), NormalizePath(target, false), !restart.empty());
  }
  ApplyCefUpdate();
  ApplyFontUpdate();
  if (swap && !restart.empty()) {
    RestartWatched(restart, *swap);
  } else {
    // Proven by its trial start already, or nothing new to watch.
    if (swap) swap->Commit();
    if (!restart.empty()) StartProgram(restart);
  }
  DeleteOwnTemporaryCopy();
}

}  // namespace zrn
