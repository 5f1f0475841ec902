/*
 * Builds the PatchFiles bundles of open and remove callbacks, either from plain paths or from
 * confined folders, and creates the new output file through them. Paths are captured by value, but
 * folders are captured by reference, so a Below bundle works only while both folders are alive.
 * CreateNewFile first looks at whatever already holds the new name and refuses if it is the old
 * file. It then removes that entry and creates the file exclusively. IsStorageFailure sorts an
 * errno from that step into machine-side failures.
 */
#include "patch/patch_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/confined_folder.h"

namespace zrn {

using platform::UniqueFd;

// The patch and old files are opened by ordinary path lookup, so links to them are followed. Only
// openNew adds O_NOFOLLOW, which makes the open fail when the new name itself is a link.
PatchFiles PatchFiles::ByPath(const std::string& old_path, const std::string& new_path,
                              const std::string& patch_path) {
  return PatchFiles{
      .openPatch = [patch_path] { return ::open(patch_path.c_str(), O_RDONLY | O_CLOEXEC); },
      .openOld = [old_path] { return ::open(old_path.c_str(), O_RDONLY | O_CLOEXEC); },
      .openNew = [new_path](int flags) { return ::open(new_path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600); },
      .removeNew = [new_path] { return ::unlink(new_path.c_str()) == 0 || errno == ENOENT; },
      .patchLabel = patch_path,
      .oldLabel = old_path,
      .newLabel = new_path,
  };
}

PatchFiles PatchFiles::Below(const ConfinedFolder& old_folder, const std::string& old_name,
                             const ConfinedFolder& new_folder, const std::string& new_name,
                             const std::string& patch_name) {
  return PatchFiles{
      .openPatch = [&new_folder, patch_name] { return new_folder.Open(patch_name, O_RDONLY | O_NOFOLLOW); },
      .openOld = [&old_folder, old_name] { return old_folder.Open(old_name, O_RDONLY | O_NOFOLLOW); },
      .openNew = [&new_folder, new_name](int flags) { return new_folder.Open(new_name, flags | O_NOFOLLOW, 0600); },
      .removeNew = [&new_folder, new_name] { return new_folder.Remove(new_name); },
      .patchLabel = patch_name,
      .oldLabel = old_name,
      .newLabel = new_name,
  };
}

UniqueFd CreateNewFile(const PatchFiles& files, const struct stat& old_info) {
  // O_PATH opens the entry without read or write access, only so that fstat can identify it. When
  // nothing exists under the name, the check is skipped.
  if (const UniqueFd existing(files.openNew(O_PATH)); existing.valid()) {
    struct stat info {};
    if (::fstat(existing.get(), &info) != 0) return UniqueFd();
    // The same device and inode means the new name is the old file, or a second name for it.
    if (info.st_dev == old_info.st_dev && info.st_ino == old_info.st_ino) {
      errno = EEXIST;
      return UniqueFd();
    }
  }
  if (!files.removeNew()) return UniqueFd();
  // O_EXCL after the removal means that anything reappearing under the name in between makes
  // creation fail rather than be written through.
  UniqueFd file(files.openNew(O_RDWR | O_CREAT | O_EXCL));
  if (!file.valid()) return UniqueFd();
  (void)::fchmod(file.get(), old_info.st_mode & 07777);  // a file system without modes keeps its own
  return file;
}

bool IsStorageFailure(int error) {
  return error == ENOSPC || error == EDQUOT || error == EIO || error == EFBIG || error == ENOMEM;
}

}  // namespace zrn
