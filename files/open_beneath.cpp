/*
 * Opens a path below a root folder while refusing any symbolic link on the way. The path is first
 * normalized and checked with IsConfinedRelativePath. Next the kernel resolves it with openat2,
 * and only when the kernel lacks that call (ENOSYS) is the path walked one component at a time
 * with O_NOFOLLOW. RefuseLink then checks whatever descriptor came back. Folder descriptors in the
 * walk are held in UniqueFd, so each one closes as the walk moves past it.
 */
#include "files/open_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "files/path_util.h"
#include "platform/unique_fd.h"

namespace zrn {

namespace {

using platform::UniqueFd;

// -1 with errno ENOSYS on a kernel without openat2.
int OpenWithKernelResolve(int rootFd, const std::string& relative, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  // openat2 rejects a non-zero mode unless O_CREAT or O_TMPFILE is set, so the mode is passed only
  // with those flags.
  how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  return static_cast<int>(syscall(SYS_openat2, rootFd, relative.c_str(), &how, sizeof how));
}

int OpenComponentByComponent(int rootFd, const std::string& relative, int flags, mode_t mode) {
  const std::vector<std::string> parts = SplitText(relative, '/');
  // A duplicate lets the loop replace `folder` without closing the caller's root descriptor.
  UniqueFd folder(fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
  // Every part but the last is opened as an O_PATH folder with O_NOFOLLOW, so no link among them
  // is followed. For "a/b/c" this opens "a", then "b", then "c" with the caller's flags.
  for (size_t i = 0; folder.valid() && i + 1 < parts.size(); ++i) {
    folder = UniqueFd(openat(folder.get(), parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  if (!folder.valid()) return -1;
  return openat(folder.get(), parts.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

// O_PATH | O_NOFOLLOW opens a link at the end itself instead of failing on it.
int RefuseLink(int fd, int flags) {
  struct stat info {};
  // Only an O_PATH open can hand back a link itself; other opens already fail on a link at the
  // end.
  if (fd < 0 || (flags & O_PATH) == 0) return fd;
  if (fstat(fd, &info) == 0 && !S_ISLNK(info.st_mode)) return fd;
  close(fd);
  errno = ELOOP;
  return -1;
}

}  // namespace

int OpenBeneath(const std::string& root, const std::string& relative, int flags, mode_t mode) {
  // An empty root means the current directory.
  UniqueFd rootFd(open(root.empty() ? "." : root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return rootFd.valid() ? OpenBeneath(rootFd.get(), relative, flags, mode) : -1;
}

int OpenBeneath(int rootFd, const std::string& relative, int flags, mode_t mode) {
  const std::string normal = NormalizePath(relative, false);
  if (!IsConfinedRelativePath(normal)) {
    errno = EINVAL;
    return -1;
  }
  int fd = OpenWithKernelResolve(rootFd, normal, flags, mode);
  // The fallback runs only when openat2 is missing; any other failure is returned as it is.
  if (fd < 0 && errno == ENOSYS) fd = OpenComponentByComponent(rootFd, normal, flags, mode);
  return RefuseLink(fd, flags);
}

}  // namespace zrn
