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
// How long the replace run waits for the launcher that started it to exit.
inline constexpr int kReplaceWaitMs = 4000;

// In the launcher folder (the current directory): copies launcher.exe to
// launcher_temp.exe and starts it with "replace" and the source, target and
// restart paths (source update/launcher.exe and target launcher.exe when
// `replaceExecutable`, else both empty). Returns at once; false when the
// copy cannot be started. Only the first call of a process starts a copy:
// the exiting launcher and a restart request never start two.
bool SelfReplace(const std::string& restartPath, bool replaceExecutable);

// The replace run: waits, copies `source` over `target` when both are given
// (atomically, keeping it executable), applies the runtime and font steps,
// starts `restartPath` when given, and deletes its own executable.
void FinishReplace(const std::string& source, const std::string& target, const std::string& restartPath);

}  // namespace zrn
