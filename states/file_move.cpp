/*
 * Moves a finished file into place, first by renaming and otherwise by copying and then removing
 * the source, and creates missing parent folders.
 */
#include "states/file_move.h"

#include <cstdio>

#include "files/file_io.h"
#include "files/path_util.h"

namespace zrn::states {

bool MoveFileReplacing(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  if (!CopyFileReplacing(from, to)) return false;
  RemoveFile(from);
  return true;
}

void CreateParentFolder(const std::string& path) {
  std::string folder, name;
  // A path that does not split into folder and name creates nothing.
  if (SplitPath(path, &folder, &name)) CreateFolders(folder);
}

}  // namespace zrn::states
