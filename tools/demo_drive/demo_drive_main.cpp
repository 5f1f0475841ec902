// zrn-demo-drive: one player action or screenshot on the X display, for scripts.
#include <iostream>

#include "tools/demo_drive/demo_drive_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return zrn::tools::RunDemoDrive(args, std::cout, std::cerr);
}
