// Where a download lands: `name`, a confined relative path, below `folder`.
// The file and its resume file are written only from the folder's own
// descriptor (ConfinedFolder), so a folder below it swapped for a link
// cannot redirect the bytes out of it.
#pragma once

#include <string>

#include "files/path_util.h"
#include "transfer/transfer_names.h"

namespace zrn {

struct DownloadTarget {
  std::string folder;
  std::string name;

  // folder/name: the file's key in the engine and where it is read from.
  [[nodiscard]] std::string Path() const { return JoinPath(folder, name); }
  // The ".cfg" resume file beside it, below the same folder.
  [[nodiscard]] std::string ResumeName() const { return name + transfer::kResumeSuffix; }
};

}  // namespace zrn
