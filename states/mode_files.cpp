#include "states/mode_files.h"

#include "patch/path_util.h"
#include "states/state_names.h"

namespace zrn::states {

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return NormalizePath(folder, true) + name;
}

ModeFiles ModeFiles::For(int32_t mode, const StateData& data) {
  if (mode == kLauncherMode) {
    return ModeFiles{kLocalLauncherKey, kRemoteLauncherKey, kUpdateLauncherKey, kLauncherPatchKey,
                     data.folders.work, JoinPath(data.folders.work, kLauncherMapFile),
                     JoinPath(data.folders.work, kTmpLauncherMapFile), kLauncherMapFile,
                     JoinPath(data.folders.update, kLauncherPatchRefusedFile)};
  }
  return ModeFiles{kLocalGameKey, kRemoteGameKey, kUpdateGameKey, kGamePatchKey, data.gamePath,
                   JoinPath(data.gamePath, kGameMapFile), JoinPath(data.gamePath, kTmpGameMapFile), kGameMapFile,
                   JoinPath(data.folders.update, kPatchRefusedFile)};
}

}  // namespace zrn::states
