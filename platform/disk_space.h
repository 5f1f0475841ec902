// Size and free space of the file system a path lies on. Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace zrn::platform {

struct DiskSpaceInfo {
  uint64_t total_bytes = 0;
  uint64_t free_bytes = 0;  // available to the calling user (not counting root's reserve)
};

// statvfs of the nearest existing folder of `path` (relative paths are taken
// from the current folder), so a folder that is still to be created reports
// the space it will get. False when no folder on the way can be read.
[[nodiscard]] bool DiskSpace(const std::string& path, DiskSpaceInfo* info);

}  // namespace zrn::platform
