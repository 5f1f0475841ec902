// The command line of zrn-winmsg: list the registered windows, or post or
// send a numbered message to one chosen by class, property or handle.
// Runs on the calling thread.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zrn::tools {

// Exit codes of zrn-winmsg.
constexpr int kWinmsgOk = 0;
constexpr int kWinmsgFailed = 1;  // no such window, no answer in time, queue full
constexpr int kWinmsgUsage = 2;   // bad command line

// Runs the command `args` (without the program name); output goes to `out`,
// messages for the user to `err`. Returns the exit code.
int RunWinmsg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zrn::tools
