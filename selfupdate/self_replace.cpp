#include "selfupdate/self_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "files/file_io.h"
#include "files/path_util.h"
#include "selfupdate/post_update_steps.h"
#include "files/working_folders.h"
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
  if (!source.empty() && !target.empty()) InstallExecutable(NormalizePath(source, false), NormalizePath(target, false));
  ApplyCefUpdate();
  ApplyFontUpdate();
  if (!restartPath.empty()) {
    platform::SpawnOptions options;
    options.new_session = true;
    pid_t pid = 0;
    (void)platform::SpawnProcess({NormalizePath(restartPath, false)}, options, &pid);
  }
  std::string self;
  if (platform::ExecutablePath(&self)) unlink(self.c_str());
}

}  // namespace zrn
