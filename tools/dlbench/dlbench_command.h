// The commands of zrn-dlbench, the benchmark driver of the transfer engine:
//   get --base <url> --list <file> --out <folder> [--ca <pem>] [--tick-us <n>]
//       [--timeout <s>] [--skip-fdatasync]
//       downloads the listed files with the launcher's engine and prints one
//       line of figures; exit 0 only when every file arrived verified.
//   md5 <file>...
//       prints "<md5>  <file>" per file with the launcher's FileMd5.
// Single-threaded apart from the engine's worker.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zrn::dlbench {

// `words` without the program name; returns the exit code.
[[nodiscard]] int RunDlbenchCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace zrn::dlbench
