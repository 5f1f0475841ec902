/*
 * Builds the default game folder path beside the launcher's executable. The result is computed
 * once and cached.
 */
#include "files/working_folders.h"

#include "files/path_util.h"
#include "platform/executable_path.h"

namespace zrn {

std::string DefaultGameFolderFor(const std::string& launcherFolder) {
  std::string root = launcherFolder.empty() ? std::string("./") : NormalizePath(launcherFolder, true);
  return root + kDefaultGameFolderName;
}

const std::string& DefaultGameFolder() {
  // A function-local static is initialized once, even when the first calls are concurrent. When
  // the executable's folder is unknown, the path is built from "./".
  static const std::string folder = [] {
    std::string launcherFolder;
    if (!platform::ExecutableFolder(&launcherFolder)) launcherFolder.clear();
    return DefaultGameFolderFor(launcherFolder);
  }();
  return folder;
}

}  // namespace zrn
