/*
 * Fetches the patch list of the installed version into the mode's patch map and then hands over to
 * the file downloads. Enter starts an in-memory download tagged with this state's type,
 * OnRequestDone stores the parsed entries, and Update moves on once the result is no longer
 * working, whether it failed or not.
 */
#include "states/request_patch_state.h"

#include <algorithm>

#include "states/download_files_state.h"
#include "states/expected_roles.h"
#include "states/gate_answer.h"
#include "transfer/name_address.h"

namespace zrn::states {

std::string InstalledPatchVersion(int32_t mode, const StateData& data) {
  if (mode != kLauncherMode) return data.localGameVersion;
  std::string version = data.launcherVersion;
  // Launcher version "1.2.3" becomes "1_2_3".
  std::replace(version.begin(), version.end(), '.', '_');
  return version;
}

void RequestPatchState::Enter(State* /*previous*/) {
  data().Map(files_.patchKey).clear();
  result_ = kWorking;
  transfers().UseDownloadMirrors();
  const std::string from = InstalledPatchVersion(mode_, data());
  transfers().DownloadMemory(EncodeNamePath(PatchListPath(from)), kTypeRequestPatch, answer_,
                             PatchListRole(mode_, from, gameMode() ? data().targetGameVersion : data().remoteVersion));
}

void RequestPatchState::OnRequestDone(int32_t code, const std::string& /*url*/, const std::string& /*body*/,
                                      const std::string& /*message*/) {
  result_ = kFailed;
  // A failed transfer leaves the map empty and the result kFailed; Update still goes on, since it
  // only waits while working.
  if (code < 0) return;
  // A list that does not parse leaves the map empty: every file comes whole.
  VersionMap& patches = data().Map(files_.patchKey);
  patches = answer_.TakeEntries();
  DropPatchesOfLargeFiles(data().Map(files_.updateKey), &patches);
  result_ = kDone;
}

void RequestPatchState::Update() {
  if (result_ == kWorking) return;
  host_.SetState(std::make_unique<DownloadFilesState>(host_, mode_));
}

}  // namespace zrn::states
