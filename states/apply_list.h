// The apply list "apply_list.txt" of the update folder: the game version
// being applied, the digest of the map it comes from, the game folder it goes
// into and the entries already installed there, so an interrupted apply
// resumes without fetching or applying them again. A plain record; worker thread.
#pragma once

#include <string>
#include <vector>

namespace zrn::states {

struct ApplyList {
  std::string version;
  std::string gameFolder;  // empty in lists written before the folder was recorded
  std::string mapMd5;      // MD5 of the map's bytes; empty in lists written before it was recorded
  std::vector<std::string> fileList;

  // Whether the listed entries stand installed for `targetVersion` from the
  // map whose bytes have `targetMapMd5`, in `folder`: a list of another
  // version, of a version published again, or of another game folder vouches
  // for nothing there.
  [[nodiscard]] bool Covers(const std::string& targetVersion, const std::string& targetMapMd5,
                            const std::string& folder) const {
    return version == targetVersion && (mapMd5.empty() || mapMd5 == targetMapMd5) &&
           (gameFolder.empty() || gameFolder == folder);
  }

  // False (record emptied) when the file is missing or "version" is not a
  // string or "fileList" not an array. "gameFolder" and "mapMd5" are optional.
  [[nodiscard]] bool Read(const std::string& path);
  // Written atomically, and only when both the version and the list are
  // non-empty; true when written.
  bool Write(const std::string& path) const;
};

}  // namespace zrn::states
