// zrn-winmsg: talk to the windows of the launcher and the game from a shell.
#include <iostream>

#include "tools/winmsg/winmsg_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return zrn::tools::RunWinmsg(args, std::cout, std::cerr);
}
