// Moves a file that a pre-download already fetched (stored under its MD5 in
// the version's pre-download folder) to its place in the update folder, with
// its resume file when it is incomplete. Both folders are reached through
// their descriptors (ConfinedFolder). Nothing stored is taken on trust: the
// download that follows proves a moved file whole (its size at once, its
// digest on the hashing threads) or resumes or fetches it. Stateless; worker
// thread.
#pragma once

#include <string>

#include "transfer/download_target.h"

namespace zrn::states {

struct ReuseRequest {
  std::string preFolder;     // pre-download folder of the target version
  DownloadTarget destination;  // the file's place below the update folder
  std::string md5;           // expected MD5 (also the file name in preFolder)
  bool keepSource = false;   // another entry still needs the stored file: copy it
};

// Stages the stored file (and its resume file) at the destination unless the
// destination already holds a download of its own for this MD5.
void StagePreDownloaded(const ReuseRequest& request);

}  // namespace zrn::states
