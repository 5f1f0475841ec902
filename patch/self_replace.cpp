/*
 * Replaces the running launcher in two processes. SelfReplace copies the launcher executable to a
 * temporary name and starts that copy, in a new session, with the replace command, the source, the
 * target and the restart path. FinishReplace runs in that copy: it waits, copies the new
 * executable over the old one, applies the CEF and font steps, restarts the program and finally
 * unlinks its own file.
 */
#include "patch/self_replace.h"

#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "patch/file_io.h"
#include "patch/path_util.h"
#include "patch/post_update_steps.h"
#include "patch/working_folders.h"
#include "platform/executable_path.h"
#include "platform/process.h"

namespace zrn {

bool SelfReplace(const std::string& restartPath, bool replaceExecutable) {
  // The "./" paths resolve against the current working directory, not the executable's folder.
  std::string self = std::string("./") + kLauncherExe;
  std::string copy = std::string("./") + kLauncherTempExe;
  if (!CopyFileReplacing(self, copy)) return false;
  // Without replaceExecutable, the source and target are empty, which makes FinishReplace skip the
  // copy.
  std::string source = replaceExecutable ? std::string(kUpdateFolder) + "/" + kLauncherExe : "";
  std::string target = replaceExecutable ? self : "";
  platform::SpawnOptions options;
  options.new_session = true;  // outlives the launcher that starts it
  pid_t pid = 0;
  return platform::SpawnProcess({copy, kReplaceCommand, source, target, restartPath}, options, &pid);
}

void FinishReplace(const std::string& source, const std::string& target, const std::string& restartPath) {
  // The wait comes before any copy, so the launcher that started this process has kReplaceWaitMs
  // to exit before its file is overwritten.
  std::this_thread::sleep_for(std::chrono::milliseconds(kReplaceWaitMs));
  if (!source.empty() && !target.empty()) CopyFileReplacing(NormalizePath(source, false), NormalizePath(target, false));
  ApplyCefUpdate();
  ApplyFontUpdate();
  if (!restartPath.empty()) {
    platform::SpawnOptions options;
    options.new_session = true;
    pid_t pid = 0;
    (void)platform::SpawnProcess({NormalizePath(restartPath, false)}, options, &pid);
  }
  std::string self;
  // The running copy deletes its own executable last; its result is ignored.
  if (platform::ExecutablePath(&self)) unlink(self.c_str());
}

}  // namespace zrn
