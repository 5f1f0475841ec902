/*
 * Picks a chain's keys, root folder and map paths by its mode: the launcher mode uses the work
 * folder, any other mode uses the game folder.
 */
#include "states/mode_files.h"

#include "files/path_util.h"
#include "states/state_names.h"

namespace zrn::states {

ModeFiles ModeFiles::For(int32_t mode, const StateData& data) {
  if (mode == kLauncherMode) {
    return ModeFiles{kLocalLauncherKey, kRemoteLauncherKey, kUpdateLauncherKey, kLauncherPatchKey,
                     data.folders.work, JoinPath(data.folders.work, kLauncherMapFile),
                     JoinPath(data.folders.work, kTmpLauncherMapFile), kLauncherMapFile};
  }
  // Every mode other than the launcher's gets the game files.
  return ModeFiles{kLocalGameKey, kRemoteGameKey, kUpdateGameKey, kGamePatchKey, data.gamePath,
                   JoinPath(data.gamePath, kGameMapFile), JoinPath(data.gamePath, kTmpGameMapFile), kGameMapFile};
}

}  // namespace zrn::states
