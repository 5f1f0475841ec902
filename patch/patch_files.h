// The three files of one patch run and how to open them. The appliers open
// them in this order: the patch, the old file, then the new file, so nothing
// is created for a patch or an old file that cannot be read. Labels name the
// files in diagnostics.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>

#include "platform/unique_fd.h"

namespace zrn {

class ConfinedFolder;

struct PatchFiles {
  // Each answers a descriptor, or -1 with errno.
  std::function<int()> openPatch;  // for reading
  std::function<int()> openOld;    // for reading
  std::function<int()> openNew;    // for reading and writing, created when missing, not emptied
  std::string patchLabel;
  std::string oldLabel;
  std::string newLabel;

  // Files named by paths (the publisher's tools); a link in the new file's
  // place is not written through.
  [[nodiscard]] static PatchFiles ByPath(const std::string& old_path, const std::string& new_path,
                                         const std::string& patch_path);
  // Files below folders, opened from the folders' descriptors: no link on
  // the way to any of them is followed. The folders outlive the run.
  [[nodiscard]] static PatchFiles Below(const ConfinedFolder& old_folder, const std::string& old_name,
                                        const ConfinedFolder& new_folder, const std::string& new_name,
                                        const std::string& patch_name);
};

// Opens the new file, empties it and gives it `old_info`'s permission bits.
// Invalid when it cannot be opened or is the old file itself: emptying that
// would destroy the input.
[[nodiscard]] platform::UniqueFd CreateNewFile(const PatchFiles& files, const struct stat& old_info);

}  // namespace zrn
