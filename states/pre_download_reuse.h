// Moves a file that a pre-download already fetched (stored under its MD5 in
// the version's pre-download folder) to its place in the update folder, with
// its resume file when it is incomplete. Both folders are reached through
// their descriptors (ConfinedFolder). Stateless; worker thread.
#pragma once

#include <string>

#include "transfer/download_target.h"

namespace zrn::states {

struct ReuseRequest {
  std::string preFolder;     // pre-download folder of the target version
  DownloadTarget destination;  // the file's place below the update folder
  std::string md5;           // expected MD5 (also the file name in preFolder)
  bool verify = false;       // check the MD5 of a moved complete file
  bool keepSource = false;   // another entry still needs the stored file: copy it
};

// True when the destination now holds the complete file and needs no
// download; false when it must be downloaded (resuming where the
// pre-download stopped, when its resume file came along).
[[nodiscard]] bool ReusePreDownloaded(const ReuseRequest& request);

}  // namespace zrn::states
