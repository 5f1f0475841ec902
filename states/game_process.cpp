#include "states/game_process.h"

#include "files/path_util.h"
#include "platform/named_lock.h"

namespace zrn::states {

std::vector<std::string> GameArguments(const std::string& gamePath, const std::string& argument) {
  return {JoinPath(gamePath, kGameExecutable), argument.empty() ? std::string(kEmptyArgument) : argument};
}

bool IsGameRunning() {
  return platform::NamedLock::Probe(kGameInstanceLock) == platform::NamedLock::Result::kHeldElsewhere;
}

}  // namespace zrn::states
