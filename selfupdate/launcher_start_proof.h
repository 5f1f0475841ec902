// How the replace run tells that a new launcher executable starts on this
// machine: either it is started for the player and registers its main
// window, or, when no restart is asked for, a trial copy of it runs the
// quiet "make_version" command in a scratch folder. Replace run only.
#pragma once

#include <chrono>
#include <string>

namespace zrn {

// How long a started launcher may take to register its main window.
inline constexpr std::chrono::seconds kLauncherWindowLimit(60);
// How long the trial run may take.
inline constexpr std::chrono::seconds kTrialStartLimit(30);

// Starts `program` (no arguments, a session of its own) and waits until that
// process has registered its main window (the window whose property
// "_ZRN_LAUNCHER_" holds its own handle). Why it did not: it could not be
// started, it ended, or it showed no window within `limit` (it is killed
// then); empty when it did.
[[nodiscard]] std::string StartAndAwaitMainWindow(const std::string& program, std::chrono::milliseconds limit);

// Runs a link (or copy) of `executable` in a new scratch folder inside
// `folder` with "make_version", which must end with code 0 within `limit`
// and write the scratch folder's launcher map. Why it did not; empty when
// it did. The scratch folder is removed.
[[nodiscard]] std::string TrialStartFailure(const std::string& executable, const std::string& folder,
                                            std::chrono::milliseconds limit);

}  // namespace zrn
