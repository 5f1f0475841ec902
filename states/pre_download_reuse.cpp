#include "states/pre_download_reuse.h"

#include "files/confined_folder.h"
#include "files/path_util.h"
#include "states/state_names.h"
#include "transfer/downloader.h"

namespace zrn::states {

namespace {

// Moves the stored file (and for an incomplete one its resume file) to the
// destination that no longer exists.
void MoveSource(const ReuseRequest& request, const ConfinedFolder& stored, const ConfinedFolder& update,
                bool complete) {
  const DownloadTarget& to = request.destination;
  if (!update.CreateFoldersFor(to.name)) return;
  update.Remove(to.ResumeName());
  // Equal contents are stored once; the last entry that needs one takes it.
  auto transfer = [&](const std::string& from, const std::string& name) {
    return request.keepSource ? update.CopyFrom(stored, from, name) : update.MoveFrom(stored, from, name);
  };
  if (transfer(request.md5, to.name) && !complete) transfer(request.md5 + kResumeSuffix, to.ResumeName());
}

}  // namespace

void StagePreDownloaded(const ReuseRequest& request) {
  // The MD5 comes from a server: it names a file only when it is a plain name.
  if (!IsConfinedRelativePath(request.md5) || request.md5.find('/') != std::string::npos) return;
  const ConfinedFolder stored(request.preFolder);
  const ConfinedFolder update(request.destination.folder);
  if (!stored.HasFile(request.md5)) return;
  const bool complete = !stored.HasFile(request.md5 + kResumeSuffix);
  const DownloadTarget& to = request.destination;
  if (update.HasFile(to.name)) {
    // A partial download here for this very file goes on; anything else gives way.
    if (!update.HasFile(to.ResumeName())) return;
    if (Downloader::ResumeFileMatches(to, request.md5) && !complete) return;
    update.Remove(to.name);
    update.Remove(to.ResumeName());
  }
  MoveSource(request, stored, update, complete);
}

}  // namespace zrn::states
