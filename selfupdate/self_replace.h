// The launcher's replacement of its own files. The exiting launcher copies
// itself to "launcher_temp.exe" and starts that copy with "replace"; the copy
// waits for the launcher to go, puts the new executable and the staged
// runtime files and fonts in place, optionally starts the new launcher and
// deletes itself.
#pragma once

#include <string>

namespace zrn {

inline constexpr char kLauncherExe[] = "launcher.exe";
inline constexpr char kLauncherTempExe[] = "launcher_temp.exe";
inline constexpr char kReplaceCommand[] = "replace";
// The resume file beside a download that is not complete.
inline constexpr char kResumeFileSuffix[] = ".cfg";
// How long the replace run waits for the launcher that started it to exit.
inline constexpr int kReplaceWaitMs = 4000;

// In the launcher folder (the current directory): copies launcher.exe to
// launcher_temp.exe and starts it with "replace" and the source, target and
// restart paths (source update/launcher.exe and target launcher.exe when
// `replaceExecutable`, else both empty). Returns at once; false when the
// copy cannot be started. Only the first call of a process starts a copy:
// the exiting launcher and a restart request never start two.
bool SelfReplace(const std::string& restartPath, bool replaceExecutable);

// The replace run: waits, then copies `source` over `target` when both are
// given, `source` is complete, its MD5 is the one the launcher map in
// `target`'s folder names and it is a program for this machine (otherwise
// the running launcher stays and stderr says why); applies the runtime and
// font steps; starts `restartPath` when given, and deletes its own
// executable when that is the temporary copy. The executable it replaced
// stays beside it until the new one has registered its main window (or,
// without a restart, has run a trial start before it is installed); a new
// launcher that ends early or shows no window in time is replaced by the
// previous one again, which is then started instead.
void FinishReplace(const std::string& source, const std::string& target, const std::string& restartPath);

}  // namespace zrn
