// zrn-dlbench: the launcher's transfer engine and file MD5 for benchmarks.
#include <iostream>
#include <string>
#include <vector>

#include "tools/dlbench/dlbench_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  return zrn::dlbench::RunDlbenchCommand(words, std::cout, std::cerr);
}
