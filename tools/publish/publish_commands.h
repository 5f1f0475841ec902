// The commands of zrn-publish, the publisher's tool: diff, apply, keygen,
// release, gate and verify. Each writes what it did to `out` and every problem, naming
// the file and what is wrong, to `err`. Single-threaded tool code.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zrn::publish {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs the command in `words` (without the program name); the process exit code.
[[nodiscard]] int RunPublishCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace zrn::publish
