// The interactive launcher: the UI thread with everything it brings up.
#pragma once

#include "app/launch_command.h"

namespace zrn {

// Runs the launcher until its main window closes (or SIGTERM/SIGINT close it).
void RunLauncher(const LaunchCommand& command);

}  // namespace zrn
