#include "states/game_process.h"

#include "files/path_util.h"
#include "platform/named_lock.h"

namespace zrn::states {

std::vector<std::string> GameArguments(const std::string& gamePath, const std::string& argument) {
  return {JoinPath(gamePath, kGameExecutable), argument.empty() ? std::string(kEmptyArgument) : argument};
}

bool IsGameRunning() {
  // A lock that cannot be checked counts as held: an update must never
  // rewrite the files of a game that may be running.
  return platform::NamedLock::Probe(kGameInstanceLock) != platform::NamedLock::Result::kAcquired;
}

}  // namespace zrn::states
