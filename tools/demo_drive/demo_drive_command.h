// The command line of zrn-demo-drive: one action on the launcher's top-level
// windows (found by title on $DISPLAY) per run, so that a script can poll and
// decide between actions. Runs on the calling thread.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zrn::tools {

// Exit codes of zrn-demo-drive.
constexpr int kDriveOk = 0;
constexpr int kDriveNotYet = 1;  // no such window (yet), not painted, the action failed
constexpr int kDriveUsage = 2;   // bad command line, no display or no xdotool

// Runs the command `args` (without the program name); output goes to `out`,
// messages for the user to `err`. Returns the exit code.
int RunDemoDrive(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zrn::tools
