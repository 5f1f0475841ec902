// The game exactly as installed, opened for its start: the installed map and
// "ZERATHYN.exe" are read below the game folder's descriptor without
// following links, the executable's MD5 is the one the map names, and
// neither the executable nor the game or launcher folder (nor a folder above
// them up to the first one root owns) can be changed by another user. The
// start then runs this very file through its descriptor, so nothing swapped
// in at its path afterwards is run. Worker thread; one object per start.
#pragma once

#include <string>

#include "files/confined_folder.h"
#include "platform/unique_fd.h"
#include "states/version_map.h"

namespace zrn::states {

class InstalledGame {
 public:
  enum class Proof {
    kProven,
    kNoMap,     // the installed map is missing or unreadable: nothing is installed to prove
    kRefused,   // the game or a folder is not as installed; the reason names it
  };

  InstalledGame(const std::string& gamePath, const std::string& launcherFolder);

  // Reads the installed map, checks the folders and opens and proves the
  // executable; on kRefused `why` says what is wrong, for the player.
  [[nodiscard]] Proof Prove(std::string* why);

  [[nodiscard]] const ConfinedFolder& folder() const { return game_; }
  // The proven executable (read-only, close-on-exec); -1 before a proof.
  [[nodiscard]] int executable() const { return executable_.get(); }
  // The MD5 of the installed map's bytes, the game's argument.
  [[nodiscard]] const std::string& mapDigest() const { return mapDigest_; }

 private:
  [[nodiscard]] std::string FoldersChangeableByOthers() const;
  // Opens the executable into `executable_`; why it is not the mapped one otherwise.
  [[nodiscard]] std::string OpenExecutable(const VersionMap& installed);

  ConfinedFolder game_;
  std::string launcherFolder_;
  platform::UniqueFd executable_;
  std::string mapDigest_;
};

}  // namespace zrn::states
