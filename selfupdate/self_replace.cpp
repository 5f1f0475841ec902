#include "selfupdate/self_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <json/json.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "files/path_util.h"
#include "files/working_folders.h"
#include "selfupdate/make_version.h"
#include "selfupdate/post_update_steps.h"
#include "platform/executable_path.h"
#include "platform/process.h"

namespace zrn {

namespace {

// Copies a downloaded executable over the installed one: the download has no
// execute bits, so it takes the installed file's mode first; the copy then
// replaces the target in one rename, so the launcher is never half-written
// or left unrunnable.
bool InstallExecutable(const std::string& source, const std::string& target) {
  struct stat installed {};
  mode_t mode = stat(target.c_str(), &installed) == 0 ? (installed.st_mode & 07777) : 0755;
  return chmod(source.c_str(), mode | S_IXUSR) == 0 && CopyFileReplacing(source, target);
}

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

// Why `source` must not become the launcher at `target`; empty when it may:
// it must be complete (no resume file left beside it) and be the executable
// the installed launcher map names.
std::string ReplacementRefusal(const std::string& source, const std::string& target) {
  if (FileExists(source + kResumeFileSuffix)) return "its download is not complete";
  std::string folder, name;
  const std::string expected = MappedExecutableMd5(SplitPath(target, &folder, &name) ? folder : ".");
  if (expected.empty()) return "the launcher map names no executable";
  std::string actual;
  if (!FileMd5Equals(source, expected, &actual)) return "its MD5 " + actual + " is not the map's " + expected;
  return {};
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
  if (!source.empty() && !target.empty()) {
    const std::string from = NormalizePath(source, false);
    const std::string to = NormalizePath(target, false);
    const std::string refusal = ReplacementRefusal(from, to);
    if (refusal.empty()) {
      InstallExecutable(from, to);
    } else {
      std::fprintf(stderr, "replace: %s stays the launcher; %s is not installed: %s\n", to.c_str(), from.c_str(),
                   refusal.c_str());
    }
  }
  ApplyCefUpdate();
  ApplyFontUpdate();
  if (!restartPath.empty()) {
    platform::SpawnOptions options;
    options.new_session = true;
    pid_t pid = 0;
    (void)platform::SpawnProcess({NormalizePath(restartPath, false)}, options, &pid);
  }
  DeleteOwnTemporaryCopy();
}

}  // namespace zrn
