// Opening a file below a root folder without ever leaving it through a
// symbolic link: a link planted in the game or update folder must be neither
// followed nor written through. Any thread.
#pragma once

#include <sys/types.h>

#include <string>

namespace zrn {

// Opens `relative` (a confined relative path, see IsConfinedRelativePath)
// below the folder `root` with `flags` (O_CLOEXEC added) and `mode`. No
// component, the last included, may be a symbolic link: openat2 with
// RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS where the kernel has it, else one
// O_NOFOLLOW openat per component. The descriptor, or -1 with errno (ELOOP
// for a link on the way).
[[nodiscard]] int OpenBeneath(const std::string& root, const std::string& relative, int flags, mode_t mode = 0);
// The same below the open folder `rootFd`.
[[nodiscard]] int OpenBeneath(int rootFd, const std::string& relative, int flags, mode_t mode = 0);

}  // namespace zrn
