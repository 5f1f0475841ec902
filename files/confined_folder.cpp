/*
 * Implements each operation by first getting a descriptor for the root, or for the folder that
 * holds a name. It then acts relative to that descriptor with the *at calls or OpenBeneath. Names
 * pass NormalizePath and IsConfinedRelativePath before a parent is opened. Whole-file replacement
 * goes to the file_io helpers that fill a temporary and rename it. Moves try a rename and, across
 * file systems, fall back to copy then remove.
 */
#include "files/confined_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "files/file_io.h"
#include "files/md5.h"
#include "files/open_beneath.h"
#include "files/path_util.h"
#include "platform/descriptor_io.h"

namespace zrn {

using platform::UniqueFd;

// An empty root means the current folder. If the open fails, root_ stays invalid and every later
// call fails.
ConfinedFolder::ConfinedFolder(const std::string& root)
    : root_(open(root.empty() ? "." : root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

int ConfinedFolder::Open(const std::string& name, int flags, mode_t mode) const {
  if (!valid()) {
    errno = EBADF;
    return -1;
  }
  return OpenBeneath(root_.get(), name, flags, mode);
}

UniqueFd ConfinedFolder::OpenParent(const std::string& name, std::string* leaf) const {
  const std::string normal = NormalizePath(name, false);
  if (!valid() || !IsConfinedRelativePath(normal)) return UniqueFd();
  // For example, "a/b/c.txt" gives leaf "c.txt" and opens "a/b" below the root. For "c.txt", rfind
  // gives npos, and npos + 1 wraps to 0, so the leaf is the whole name and the root descriptor is
  // duplicated for the caller to own.
  const size_t slash = normal.rfind('/');
  *leaf = normal.substr(slash + 1);
  if (slash == std::string::npos) return UniqueFd(fcntl(root_.get(), F_DUPFD_CLOEXEC, 0));
  return UniqueFd(OpenBeneath(root_.get(), normal.substr(0, slash), O_PATH | O_DIRECTORY));
}

bool ConfinedFolder::CreateFoldersFor(const std::string& name) const {
  const std::string normal = NormalizePath(name, false);
  if (!valid() || !IsConfinedRelativePath(normal)) return false;
  const std::vector<std::string> parts = SplitText(normal, '/');
  UniqueFd folder(fcntl(root_.get(), F_DUPFD_CLOEXEC, 0));
  // Each step below the one before: a link in a folder's place is refused.
  for (size_t i = 0; folder.valid() && i + 1 < parts.size(); ++i) {
    if (mkdirat(folder.get(), parts[i].c_str(), 0755) != 0 && errno != EEXIST) return false;
    folder = UniqueFd(openat(folder.get(), parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return folder.valid();
}

bool ConfinedFolder::Remove(const std::string& name) const {
  std::string leaf;
  const UniqueFd parent = OpenParent(name, &leaf);
  if (!parent.valid()) return errno == ENOENT;
  return unlinkat(parent.get(), leaf.c_str(), 0) == 0 || errno == ENOENT;
}

bool ConfinedFolder::HasFile(const std::string& name) const {
  // A link is never S_ISREG, so the result is false whether the open refuses a final link or opens
  // the link itself.
  const UniqueFd file(Open(name, O_PATH | O_NOFOLLOW));
  struct stat info {};
  return file.valid() && fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ConfinedFolder::HoldsMd5(const std::string& name, const std::string& md5) const {
  const UniqueFd file(Open(name, O_RDONLY | O_NOFOLLOW));
  std::string digest;
  return file.valid() && DescriptorMd5(file.get(), &digest, nullptr) && digest == md5;
}

bool ConfinedFolder::Read(const std::string& name, std::string* bytes) const {
  const UniqueFd file(Open(name, O_RDONLY | O_NOFOLLOW));
  return file.valid() && ReadWholeDescriptor(file.get(), bytes);
}

bool ConfinedFolder::Write(const std::string& name, const std::string& bytes) const {
  UniqueFd file(Open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644));
  return file.valid() && platform::WriteAll(file.get(), bytes.data(), bytes.size()) && file.Close();
}

bool ConfinedFolder::WriteReplacing(const std::string& name, const std::string& bytes) const {
  std::string leaf;
  const UniqueFd parent = OpenParent(name, &leaf);
  return parent.valid() && WriteIntoFolder(parent.get(), leaf, bytes);
}

bool ConfinedFolder::CopyFrom(const ConfinedFolder& source, const std::string& from, const std::string& name) const {
  // A link in the source's place is not copied from: its target may lie anywhere.
  const UniqueFd input(source.Open(from, O_RDONLY | O_NOFOLLOW));
  std::string leaf;
  const UniqueFd parent = OpenParent(name, &leaf);
  return input.valid() && parent.valid() && CopyIntoFolder(input.get(), parent.get(), leaf);
}

bool ConfinedFolder::MoveFrom(const ConfinedFolder& source, const std::string& from, const std::string& name) const {
  std::string fromLeaf, toLeaf;
  const UniqueFd fromParent = source.OpenParent(from, &fromLeaf);
  const UniqueFd toParent = OpenParent(name, &toLeaf);
  struct stat info {};
  if (!fromParent.valid() || !toParent.valid() ||
      fstatat(fromParent.get(), fromLeaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(info.st_mode)) {
    return false;
  }
  // Across file systems renameat fails with EXDEV. The copy then replaces the target and the
  // source is removed, and the removal's result does not change the true that is returned.
  if (renameat(fromParent.get(), fromLeaf.c_str(), toParent.get(), toLeaf.c_str()) == 0) return true;
  if (errno != EXDEV || !CopyFrom(source, from, name)) return false;
  source.Remove(from);
  return true;
}

}  // namespace zrn
