#include "states/game_process.h"

#include <sys/stat.h>

#include "files/path_util.h"
#include "platform/named_lock.h"

namespace zrn::states {

std::vector<std::string> GameArguments(const std::string& gamePath, const std::string& argument) {
  return {JoinPath(gamePath, kGameExecutable), argument.empty() ? std::string(kEmptyArgument) : argument};
}

bool MakeExecutable(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return false;
  const mode_t read = info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  // Each read bit shifted onto its execute bit; the owner's always.
  const mode_t execute = S_IXUSR | (read >> 2);
  return (info.st_mode & execute) == execute || fchmod(fd, (info.st_mode & 07777) | execute) == 0;
}

bool IsGameRunning() {
  // A lock that cannot be checked counts as held: an update must never
  // rewrite the files of a game that may be running.
  return platform::NamedLock::Probe(kGameInstanceLock) != platform::NamedLock::Result::kAcquired;
}

}  // namespace zrn::states
