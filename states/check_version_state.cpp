/*
 * Decides, once the installed map and the server's map have been compared, whether an update must
 * be fetched or the launcher can go on to game entry. Enter runs the comparison at once and fills
 * the update map and `stale_`. If MapError finds a reason to refuse the server's map, Enter clears
 * the update set and fails; otherwise it marks the work done. On a later tick, Update trims the
 * set by mode, then hands over to patch request, file download, or game entry.
 */
#include "states/check_version_state.h"

#include <algorithm>

#include "files/file_io.h"
#include "files/path_util.h"
#include "states/apply_list.h"
#include "states/download_files_state.h"
#include "states/enter_game_state.h"
#include "states/launcher_files.h"
#include "states/request_patch_state.h"

namespace zrn::states {

namespace {

// The first name in map order that is neither the version entry nor a launcher file. It is empty
// for an empty map or when every entry is one of those.
std::string FirstNameOutsideLauncherFiles(const VersionMap& map) {
  for (const auto& [name, entry] : map) {
    if (name != kVersionEntry && !IsLauncherFile(name)) return name;
  }
  return {};
}

}  // namespace

void CheckVersionState::Enter(State* /*previous*/) {
  host_.NotifyUi(kMsgRefreshMainWindow, 0, 0);
  stale_.clear();
  VersionMap& update = data().Map(files_.updateKey);
  // `stale_` is cleared first, so Diff starts from nothing left over from an earlier entry into
  // this state.
  Diff(&data().Map(files_.localKey), data().Map(files_.remoteKey), &update, &stale_);
  host_.NotifyUi(kMsgStateProgress, 0, 100);
  const std::string error = MapError();
  if (!error.empty()) {
    // A refused map leaves an empty update set, so nothing of it can be fetched later.
    update.clear();
    Fail(0, error, files_.remoteMapName);
    return;
  }
  result_ = kDone;
}

std::string CheckVersionState::MapError() {
  // A server name that leaves its folder must never reach the disk.
  std::string name = FirstUnsafeName(data().Map(files_.updateKey));
  if (!name.empty()) return kUnsafeName + PrintableName(name);
  // An entry without an MD5 could never be verified.
  name = FirstEntryWithoutMd5(data().Map(files_.remoteKey));
  if (!name.empty()) return kEntryWithoutMd5 + name;
  // The launcher-file rule holds only in launcher mode; a game map may name any file.
  if (!gameMode()) {
    name = FirstNameOutsideLauncherFiles(data().Map(files_.remoteKey));
    if (!name.empty()) return kNotALauncherFile + PrintableName(name);
  }
  return {};
}

void CheckVersionState::Update() {
  // While a resource reload runs, result_ stays kWorking and NextUpdateDue reports never. Each
  // call returns here until the reload's callback switches state.
  if (result_ == kWorking) return;
  if (result_ == kFailed) {
    HandOverFailure();
    return;
  }
  if (gameMode()) {
    // The launcher's executable is its own: a game release never installs one.
    data().Map(files_.updateKey).erase(kLauncherExe);
    SkipAppliedFiles();
  } else {
    DropRemovedSkin();
  }
  if (!data().Map(files_.updateKey).empty()) {
    StartFetching();
    return;
  }
  FinishUpToDate();
  // A non-zero resourcesChanged, such as the -1 set by DropRemovedSkin, delays game entry until
  // resources are reloaded.
  if (data().resourcesChanged != 0) {
    result_ = kWorking;
    StateHost* host = &host_;
    host_.ReloadResourcesThen([host] { host->SetState(std::make_unique<EnterGameState>(*host)); });
    return;
  }
  host_.SetState(std::make_unique<EnterGameState>(host_));
}

void CheckVersionState::SkipAppliedFiles() {
  const std::string path = JoinPath(data().folders.update, kApplyListFile);
  ApplyList list;
  if (!list.Read(path)) return;
  // An apply list made for another target version, map MD5 or game path is deleted and skips
  // nothing.
  if (!list.Covers(data().targetGameVersion, data().remoteGameMapMd5, data().gamePath)) {
    RemoveFile(path);
    return;
  }
  VersionMap& update = data().Map(files_.updateKey);
  for (const std::string& name : list.fileList) update.erase(name);
}

void CheckVersionState::DropRemovedSkin() {
  auto found = std::find(stale_.begin(), stale_.end(), kResourcesZip);
  if (found == stale_.end()) return;
  stale_.erase(found);
  const std::string skin = JoinPath(data().folders.work, kResourcesZip);
  // resourcesChanged becomes -1 only when the skin existed and its removal succeeded.
  if (FileExists(skin) && RemoveFile(skin)) data().resourcesChanged = -1;
}

void CheckVersionState::StartFetching() {
  const std::string version = gameMode() ? data().localGameVersion : data().launcherVersion;
  data().Map(files_.patchKey).clear();
  // Patches are asked for only when patching is on and an installed version is known to patch
  // from. The patch map is cleared first, so no earlier list is reused.
  if (data().patchOption > 0 && !version.empty()) {
    host_.SetState(std::make_unique<RequestPatchState>(host_, mode_));
  } else {
    host_.SetState(std::make_unique<DownloadFilesState>(host_, mode_));
  }
}

void CheckVersionState::FinishUpToDate() {
  // The temporary map is removed only after it has been copied over the installed map. A failed
  // copy leaves it in place, and the version is then read from disk.
  const bool installed = FileExists(files_.tmpMapPath) && CopyFileReplacing(files_.tmpMapPath, files_.mapPath);
  if (installed) RemoveFile(files_.tmpMapPath);
  // The server's map was read with its version; any other is read from its file.
  const std::string& version = data().remoteMapVersions[files_.remoteKey];
  if (gameMode()) {
    installed ? host_.UseGameVersion(version) : host_.ReadGameVersion();
    // An up-to-date game needs no apply list, so it is removed whether the map was installed or
    // not.
    RemoveFile(JoinPath(data().folders.update, kApplyListFile));
  } else {
    installed ? host_.UseLauncherVersion(version) : host_.ReadLauncherVersion();
  }
}

}  // namespace zrn::states
