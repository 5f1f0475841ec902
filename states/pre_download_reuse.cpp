#include "states/pre_download_reuse.h"

#include "files/file_io.h"
#include "files/md5.h"
#include "files/path_util.h"
#include "states/file_move.h"
#include "states/mode_files.h"
#include "states/state_names.h"
#include "transfer/downloader.h"

namespace zrn::states {

namespace {

// Moves the source (and for an incomplete one its resume file) to the
// destination that no longer exists.
bool MoveSource(const ReuseRequest& request, const std::string& source, bool complete) {
  const std::string destinationResume = request.destination + kResumeSuffix;
  CreateParentFolder(request.destination);
  RemoveFile(destinationResume);
  // Equal contents are stored once; the last entry that needs one takes it.
  auto transfer = request.keepSource ? CopyFileReplacing : MoveFileReplacing;
  if (!transfer(source, request.destination)) return false;
  if (!complete) {
    transfer(source + kResumeSuffix, destinationResume);
    return false;
  }
  return !request.verify || FileMd5Equals(request.destination, request.md5);
}

}  // namespace

bool ReusePreDownloaded(const ReuseRequest& request) {
  // The MD5 comes from a server: it names a file only when it is a plain name.
  if (!IsConfinedRelativePath(request.md5) || request.md5.find('/') != std::string::npos) return false;
  const std::string source = JoinPath(request.preFolder, request.md5);
  if (!FileExists(source)) return false;
  const bool complete = !FileExists(source + kResumeSuffix);
  const std::string destinationResume = request.destination + kResumeSuffix;
  if (!FileExists(request.destination)) return MoveSource(request, source, complete);
  if (!FileExists(destinationResume)) return false;
  if (Downloader::ResumeFileMatches(request.destination, request.md5)) {
    if (!complete) return false;
    RemoveFile(request.destination);
    RemoveFile(destinationResume);
    return MoveSource(request, source, true);
  }
  RemoveFile(request.destination);
  RemoveFile(destinationResume);
  return MoveSource(request, source, complete);
}

}  // namespace zrn::states
