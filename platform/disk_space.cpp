#include "platform/disk_space.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <filesystem>

namespace zrn::platform {

bool DiskSpace(const std::string& path, DiskSpaceInfo* info) {
  if (path.empty()) return false;
  std::error_code error;
  std::filesystem::path current = std::filesystem::absolute(path, error).lexically_normal();
  if (error) return false;
  for (;;) {
    struct statvfs stats {};
    if (statvfs(current.c_str(), &stats) == 0) {
      info->total_bytes = static_cast<uint64_t>(stats.f_blocks) * stats.f_frsize;
      info->free_bytes = static_cast<uint64_t>(stats.f_bavail) * stats.f_frsize;
      return true;
    }
    // Only a missing part sends us up; an unreadable folder is a failure,
    // since its parent may well be another file system.
    if (errno != ENOENT && errno != ENOTDIR) return false;
    std::filesystem::path parent = current.parent_path();
    if (parent == current || parent.empty()) return false;
    current = parent;
  }
}

}  // namespace zrn::platform
