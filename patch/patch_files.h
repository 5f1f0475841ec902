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
  std::function<int(int flags)> openNew;  // with the caller's flags; a link in its place is never followed
  std::function<bool()> removeNew;        // true when nothing is left at the new name
  std::string patchLabel;
  std::string oldLabel;
  std::string newLabel;
  // The size the new file must have (from the signed map); -1 when unknown.
  // It bounds the work a patch may ask for before any of it is done.
  int64_t newSize = -1;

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

// Creates the new file afresh with `old_info`'s permission bits: whatever
// lay at its name (a partial output, a link, a second name of a file
// elsewhere) is removed, never written through. Invalid when it cannot be
// created (errno tells why), or when the name is the old file itself
// (EEXIST): removing that would destroy the input.
[[nodiscard]] platform::UniqueFd CreateNewFile(const PatchFiles& files, const struct stat& old_info);

// Whether errno `error` from making the new file means this machine could
// not hold it (no space, quota, I/O error, size limit, no memory), rather
// than a name or a folder that does not fit.
[[nodiscard]] bool IsStorageFailure(int error);

}  // namespace zrn
