// The apply list "apply_list.txt" of the update folder: the game version
// being applied and the entries already installed for it, so an interrupted
// apply resumes without fetching or applying them again. A plain record;
// worker thread.
#pragma once

#include <string>
#include <vector>

namespace zrn::states {

struct ApplyList {
  std::string version;
  std::vector<std::string> fileList;

  // False (record emptied) when the file is missing or "version" is not a
  // string or "fileList" not an array.
  [[nodiscard]] bool Read(const std::string& path);
  // Written atomically, and only when both the version and the list are
  // non-empty; true when written.
  bool Write(const std::string& path) const;
};

}  // namespace zrn::states
