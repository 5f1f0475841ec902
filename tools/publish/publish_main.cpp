// zrn-publish: builds, verifies and serves the publisher's releases.
#include <iostream>
#include <string>
#include <vector>

#include "tools/publish/publish_commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  return zrn::publish::RunPublishCommand(words, std::cout, std::cerr);
}
