#include "states/pre_download_reuse.h"

#include "files/confined_folder.h"
#include "files/path_util.h"
#include "states/state_names.h"
#include "transfer/downloader.h"

namespace zrn::states {

namespace {

// Moves the stored file (and for an incomplete one its resume file) to the
// destination that no longer exists.
bool MoveSource(const ReuseRequest& request, const ConfinedFolder& stored, const ConfinedFolder& update,
                bool complete) {
  const DownloadTarget& to = request.destination;
  if (!update.CreateFoldersFor(to.name)) return false;
  update.Remove(to.ResumeName());
  // Equal contents are stored once; the last entry that needs one takes it.
  auto transfer = [&](const std::string& from, const std::string& name) {
    return request.keepSource ? update.CopyFrom(stored, from, name) : update.MoveFrom(stored, from, name);
  };
  if (!transfer(request.md5, to.name)) return false;
  if (!complete) {
    transfer(request.md5 + kResumeSuffix, to.ResumeName());
    return false;
  }
  return !request.verify || update.HoldsMd5(to.name, request.md5);
}

}  // namespace

bool ReusePreDownloaded(const ReuseRequest& request) {
  // The MD5 comes from a server: it names a file only when it is a plain name.
  if (!IsConfinedRelativePath(request.md5) || request.md5.find('/') != std::string::npos) return false;
  const ConfinedFolder stored(request.preFolder);
  const ConfinedFolder update(request.destination.folder);
  if (!stored.HasFile(request.md5)) return false;
  const bool complete = !stored.HasFile(request.md5 + kResumeSuffix);
  const DownloadTarget& to = request.destination;
  if (!update.HasFile(to.name)) return MoveSource(request, stored, update, complete);
  if (!update.HasFile(to.ResumeName())) return false;
  if (Downloader::ResumeFileMatches(to, request.md5) && !complete) return false;
  // The partial download here is for another file, or the stored one is whole.
  update.Remove(to.name);
  update.Remove(to.ResumeName());
  return MoveSource(request, stored, update, complete);
}

}  // namespace zrn::states
