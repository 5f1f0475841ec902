/*
 * Checks the installed game before a start. Prove reads the installed map through the game
 * folder's descriptor and records its MD5. It then checks both folder chains and finally opens the
 * executable and compares its MD5 with the map's entry. Each check returns a reason text, and an
 * empty text means it passed, so the first non-empty reason skips the remaining checks. The
 * executable descriptor is kept only when every check passes.
 */
#include "states/installed_game.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/md5.h"
#include "files/owner_check.h"
#include "states/game_process.h"
#include "states/state_names.h"

namespace zrn::states {

InstalledGame::InstalledGame(const std::string& gamePath, const std::string& launcherFolder)
    : game_(gamePath), launcherFolder_(launcherFolder) {}

InstalledGame::Proof InstalledGame::Prove(std::string* why) {
  std::string map;
  VersionMap installed;
  if (!game_.Read(kGameMapFile, &map) || !ReadVersionMapText(map, &installed)) return Proof::kNoMap;
  // The digest is kept even when a later check refuses the game.
  mapDigest_ = Md5Hex(map);
  *why = FoldersChangeableByOthers();
  if (why->empty()) *why = OpenExecutable(installed);
  return why->empty() ? Proof::kProven : Proof::kRefused;
}

std::string InstalledGame::FoldersChangeableByOthers() const {
  const ConfinedFolder launcher(launcherFolder_);
  if (!launcher.valid()) return "the launcher folder " + launcherFolder_ + " cannot be opened";
  // The game folder's chain is checked first, and the launcher folder's chain only when the game
  // folder's chain passed.
  std::string why = FolderChainChangeableByOthers(game_.descriptor(), geteuid());
  if (why.empty()) why = FolderChainChangeableByOthers(launcher.descriptor(), geteuid());
  return why;
}

std::string InstalledGame::OpenExecutable(const VersionMap& installed) {
  const std::string name = kGameExecutable;
  const auto mapped = installed.find(name);
  if (mapped == installed.end()) return "the installed map names no " + name;
  // Non-blocking, so a pipe in the file's place cannot hold the worker.
  platform::UniqueFd file(game_.Open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
  if (!file.valid()) {
    // ELOOP is what O_NOFOLLOW gives when the final path component is a link.
    return errno == ELOOP ? name + " is a symbolic link" : name + " cannot be opened: " + std::strerror(errno);
  }
  struct stat info {};
  if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return name + " is not a regular file";
  if (const std::string why = ChangeableByOthers(info, geteuid()); !why.empty()) return name + " " + why;
  std::string digest;
  if (!DescriptorMd5(file.get(), &digest, nullptr)) return name + " cannot be read";
  // A mismatch names both digests so the reason shows how the file differs from the map.
  if (digest != mapped->second.md5) {
    return name + " is not the installed file: its MD5 is " + digest + ", the installed map names " +
           mapped->second.md5;
  }
  executable_ = std::move(file);
  return {};
}

}  // namespace zrn::states
