// A folder whose files are named by confined relative paths (see
// IsConfinedRelativePath) and reached only from the folder's own descriptor:
// the kernel resolves every name below it and refuses any symbolic link on
// the way (OpenBeneath), so a folder swapped for a link after a check cannot
// redirect a write out of it. The game, update and working folders install
// files this way. Any thread; one object is not shared between threads.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/unique_fd.h"

namespace zrn {

class ConfinedFolder {
 public:
  // Opens `root` (a link in the root's own path is followed: the player chose it).
  explicit ConfinedFolder(const std::string& root);

  // Whether the root could be opened; every operation fails otherwise.
  [[nodiscard]] bool valid() const { return root_.valid(); }
  // The root's own descriptor (O_PATH), owned by this object.
  [[nodiscard]] int descriptor() const { return root_.get(); }

  // Opens `name` below the root (O_CLOEXEC added); -1 with errno (ELOOP for a
  // link on the way, EINVAL for a name that is not confined).
  [[nodiscard]] int Open(const std::string& name, int flags, mode_t mode = 0) const;
  // Creates the folders on the way to `name`, one below the other.
  [[nodiscard]] bool CreateFoldersFor(const std::string& name) const;
  // True when `name` is gone afterwards (also when it never was).
  bool Remove(const std::string& name) const;
  // Whether `name` is a regular file (a link in its place is none).
  [[nodiscard]] bool HasFile(const std::string& name) const;
  // Whether `name` is readable and its MD5 is `md5`.
  [[nodiscard]] bool HoldsMd5(const std::string& name, const std::string& md5) const;
  // The whole content of `name`; false when it cannot be opened or read.
  [[nodiscard]] bool Read(const std::string& name, std::string* bytes) const;
  // Creates or truncates `name` and writes `bytes`, without a flush.
  bool Write(const std::string& name, const std::string& bytes) const;
  // Writes `bytes` over `name` through an exclusive temporary beside it,
  // flushed, then renamed: `name` holds the old or the new bytes, never a part.
  bool WriteReplacing(const std::string& name, const std::string& bytes) const;
  // Copies `from` (below `source`) over `name` here through an exclusive
  // temporary beside it, flushed, then renamed over it; the copy keeps the
  // source's permission bits. `name` never holds a partial file.
  [[nodiscard]] bool CopyFrom(const ConfinedFolder& source, const std::string& from, const std::string& name) const;
  // Renames `from` (below `source`) over `name` here; across file systems a
  // copy as above, then `from` is removed. A link as `from` is not moved.
  [[nodiscard]] bool MoveFrom(const ConfinedFolder& source, const std::string& from, const std::string& name) const;

 private:
  // The folder that holds `name`, and its last component.
  [[nodiscard]] platform::UniqueFd OpenParent(const std::string& name, std::string* leaf) const;

  platform::UniqueFd root_;
};

}  // namespace zrn
