/*
 * Builds the working folders below a root and empties the version maps.
 */
#include "states/state_data.h"

#include "files/path_util.h"
#include "files/working_folders.h"
#include "states/state_names.h"

namespace zrn::states {

StateFolders StateFolders::Below(const std::string& root) {
  const std::string base = NormalizePath(root, true);
  StateFolders folders;
  folders.work = NormalizePath(root, false);
  folders.save = base + kSaveFolder;
  folders.update = base + kUpdateFolder;
  folders.preDownload = base + kPreDownloadFolder;
  folders.exception = base + kExceptionFolder;
  return folders;
}

void StateData::ResetVersionMaps() {
  versionMaps.clear();
  // operator[] recreates each listed key with an empty map, so lookups of known keys always find
  // an entry.
  for (const char* key : kAllVersionKeys) versionMaps[key];
}

}  // namespace zrn::states
