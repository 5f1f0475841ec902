#include "states/apply_update_state.h"

#include <algorithm>

#include "files/file_io.h"
#include "files/json_util.h"
#include "files/path_util.h"
#include "kit/base/exit_flag.h"
#include "patch/apply_patch_file.h"
#include "patch/apply_patch_in_memory.h"
#include "states/enter_game_state.h"
#include "states/exception_state.h"

namespace zrn::states {

namespace {

std::string FailureEntry(const std::string& name, int32_t code) { return name + "(" + std::to_string(code) + ")"; }

// The names of a hand-over list whose staged copy still lies in the update folder.
std::vector<std::string> StillWaiting(const std::string& listPath, const std::string& updateFolder) {
  std::vector<std::string> listed, waiting;
  if (!ReadJsonStringList(listPath, &listed)) return waiting;
  for (const std::string& name : listed) {
    std::string staged;
    if (ConfinedJoin(updateFolder, name, &staged) && FileExists(staged)) waiting.push_back(name);
  }
  return waiting;
}

// `stagedName` lies below the update folder and `name` below the target with
// no link on the way: refused up front, before anything is read or written.
bool BothConfined(const std::string& update, const std::string& stagedName, const std::string& target,
                  const std::string& name) {
  std::string unused;
  return ConfinedJoin(update, stagedName, &unused) && ConfinedJoin(target, name, &unused);
}

void AddOnce(std::vector<std::string>* names, const std::string& name) {
  if (std::find(names->begin(), names->end(), name) == names->end()) names->push_back(name);
}

void WriteOrRemoveList(const std::string& path, const std::vector<std::string>& names) {
  if (names.empty()) {
    RemoveFile(path);
  } else {
    WriteJsonStringList(path, names);
  }
}

}  // namespace

void ApplyUpdateState::Enter(State* /*previous*/) {
  host_.NotifyUi(kMsgRefreshMainWindow, 0, 0);
  result_ = kWorking;
  SetExitRequested(false);
  unwritable_.clear();
  staged_.emplace(data().folders.update);
  staging_ = StagingNames::For(mode_, data());
  target_.emplace(gameMode() ? data().gamePath : data().folders.work);
  if (!ReadJsonStringList(files_.refusedPath, &refused_)) refused_.clear();
  fetchedWhole_.insert(refused_.begin(), refused_.end());
  if (gameMode()) {
    StartGameApply();
  } else {
    ApplyLauncherUpdate();
  }
}

bool ApplyUpdateState::UsePatches() { return data().patchOption > 0 && !data().Map(files_.patchKey).empty(); }

bool ApplyUpdateState::CameAsPatch(const std::string& name, bool usePatches) {
  return usePatches && data().Map(files_.patchKey).count(name) != 0 && fetchedWhole_.count(name) == 0;
}

void ApplyUpdateState::StartGameApply() {
  const std::string listPath = JoinPath(data().folders.update, kApplyListFile);
  if (applyList_.Read(listPath) &&
      !applyList_.Covers(data().targetGameVersion, data().remoteGameMapMd5, data().gamePath)) {
    applyList_.fileList.clear();
  }
  applyList_.version = data().targetGameVersion;
  applyList_.mapMd5 = data().remoteGameMapMd5;
  applyList_.gameFolder = data().gamePath;
  pending_.clear();
  for (const auto& [name, entry] : data().Map(files_.updateKey)) {
    if (name != kLauncherExe) pending_.push_back(name);
  }
  total_ = static_cast<int32_t>(pending_.size());
  failed_.clear();
  host_.NotifyUi(kMsgStateProgress, 0, 0);
}

void ApplyUpdateState::Update() {
  if (gameMode()) {
    if (result_ == kWorking) {
      RunGameSlice();
    } else if (result_ == kFailed) {
      host_.SetState(std::make_unique<ExceptionState>(host_, *this));
    } else {
      host_.SetState(std::make_unique<EnterGameState>(host_));
    }
    return;
  }
  if (result_ == kWorking) return;
  if (data().resourcesChanged != 0) {
    result_ = kWorking;
    StateHost* host = &host_;
    host_.ReloadResourcesThen([host] { host->SetState(std::make_unique<EnterGameState>(*host)); });
    return;
  }
  host_.SetState(std::make_unique<EnterGameState>(host_));
}

void ApplyUpdateState::RunGameSlice() {
  const bool usePatches = UsePatches();
  const uint32_t start = host_.NowMs();
  // Once the user exits, the files still pending wait for the next start.
  while (!pending_.empty() && !ExitRequested() && host_.NowMs() - start < kApplySliceMs) {
    const std::string name = pending_.front();
    pending_.pop_front();
    const std::string failure = ApplyGameFile(name, usePatches);
    // A full disk fails the next files the same way: stop at the first.
    if (!failure.empty() && (ExitRequested() || !unwritable_.empty())) {
      pending_.push_front(name);
      break;
    }
    if (!failure.empty()) {
      failed_.push_back(failure);
      continue;
    }
    applyList_.fileList.push_back(name);
    const double remaining = static_cast<double>(pending_.size()) * 100.0 / total_;
    host_.NotifyUi(kMsgStateProgress, 0, static_cast<int64_t>(100.0 - remaining));
  }
  applyList_.Write(JoinPath(data().folders.update, kApplyListFile));
  if (usePatches) {
    for (const std::string& name : applyList_.fileList) {
      if (CameAsPatch(name, true)) staged_->Remove(staging_.Patch(name));
    }
  }
  if (!unwritable_.empty()) {
    Fail(0, kWriteFailed, unwritable_);
  } else if (pending_.empty()) {
    FinishGameApply();
  }
}

std::string ApplyUpdateState::ApplyGameFile(const std::string& name, bool usePatches) {
  // Installed through the folders' descriptors: a folder swapped for a link
  // after this check cannot redirect the file out of the game.
  const std::string staged = staging_.Whole(name);
  if (!BothConfined(data().folders.update, staged, data().gamePath, name) || !target_->CreateFoldersFor(name)) {
    return name;
  }
  int32_t code = 0;
  if (CameAsPatch(name, usePatches)) {
    code = ApplyPatchChecked(name, *target_, name);
    if (code != 0 && code != kAlreadyInPlace) return FailureEntry(name, code);
  }
  if (code != kAlreadyInPlace && !target_->MoveFrom(*staged_, staged, name)) return name;
  if (name == kUnityResources && !target_->CopyFrom(*target_, name, kUnityResourcesSpaced)) return name;
  return {};
}

int32_t ApplyUpdateState::ApplyPatchChecked(const std::string& name, const ConfinedFolder& oldFolder,
                                            const std::string& oldName) {
  const std::string staged = staging_.Whole(name);
  const VersionMap& update = data().Map(files_.updateKey);
  auto expected = update.find(name);
  PatchFiles files = PatchFiles::Below(oldFolder, oldName, *staged_, staged, staging_.Patch(name));
  if (expected != update.end()) files.newSize = expected->second.size;
  int32_t code = 0;
  bool failedLocally = false;
  if (data().patchOption == 1) {
    const int32_t applied = ApplyPatchInMemory(files);
    failedLocally = applied == kInMemoryNewWriteFailed;
    if (applied != 0) code = kInMemoryPatchCode;
  } else {
    int32_t detail = 0;
    const int32_t applied = ApplyPatchFile(files, &detail);
    failedLocally = ApplyFailedLocally(applied);
    if (applied != kApplyOk) code = detail != 0 ? detail : applied;
  }
  // A patch that does not yield the server's file must never be installed.
  if (code == 0 && (expected == update.end() || !staged_->HoldsMd5(staged, expected->second.md5))) {
    code = kPatchedMd5Code;
  }
  if (code != 0 && ExitRequested()) {
    // Cut off, not refused: the patch and the old file stay for the next start.
    staged_->Remove(staged);
    return kPatchInterruptedCode;
  }
  if (code != 0 && failedLocally) {
    // Out of room (or memory) here, not refused either: the same patch
    // applies once there is space.
    staged_->Remove(staged);
    unwritable_ = JoinPath(data().folders.update, staged);
    return kPatchWriteFailedCode;
  }
  if (code != 0) {
    staged_->Remove(staged);
    staged_->Remove(staging_.Patch(name));
    // An apply cut off mid-slice (crash, power loss) installed files that its
    // list, written per slice, does not name yet; their patches come again.
    if (expected != update.end() && oldFolder.HoldsMd5(oldName, expected->second.md5)) return kAlreadyInPlace;
    RefusePatch(name);
  }
  return code;
}

int32_t ApplyUpdateState::PatchWaitingExecutable() {
  const std::string base = std::string(kLauncherExe) + kWaitingSuffix;
  if (!staged_->MoveFrom(*staged_, kLauncherExe, base)) return ApplyPatchChecked(kLauncherExe, *target_, kLauncherExe);
  int32_t code = ApplyPatchChecked(kLauncherExe, *staged_, base);
  if (code == 0) {
    staged_->Remove(base);
    return 0;
  }
  // The waiting update stays for the replace run (as the new one, when the
  // patch found that it already is).
  if (!staged_->MoveFrom(*staged_, base, kLauncherExe)) return code;
  data().launcherExeUpdatePending = true;
  if (code == kAlreadyInPlace) code = 0;
  return code;
}

void ApplyUpdateState::RefusePatch(const std::string& name) {
  if (std::find(refused_.begin(), refused_.end(), name) == refused_.end()) refused_.push_back(name);
  WriteJsonStringList(files_.refusedPath, refused_);
}

void ApplyUpdateState::FinishGameApply() {
  if (!failed_.empty()) {
    std::string detail = " ";
    for (const std::string& entry : failed_) detail += entry + " ";
    Fail(0, kApplyFailed, detail);
    return;
  }
  // The map says every file is new: the files must be on the disk before it
  // is, or a power loss could leave old or empty files under a new map.
  // Without the new map the installed files would not be recognised: the
  // apply list stays, so the next check only installs the map.
  if (!SyncFileSystemOf(data().gamePath) || !CopyFileReplacing(files_.tmpMapPath, files_.mapPath)) {
    Fail(0, kWriteFailed, files_.mapPath);
    return;
  }
  RemoveFile(JoinPath(data().folders.update, kApplyListFile));
  RemoveFile(files_.refusedPath);
  RemoveFile(files_.tmpMapPath);
  host_.UseGameVersion(data().remoteMapVersions[files_.remoteKey]);
  result_ = kDone;
}

void ApplyUpdateState::ApplyLauncherUpdate() {
  StateData& d = data();
  // An executable that waits for the replace run still does unless this
  // update brings another one.
  const bool executableWaits = d.launcherExeUpdatePending;
  d.launcherExeUpdatePending = executableWaits && d.Map(files_.updateKey).count(kLauncherExe) == 0;
  const std::string cefList = JoinPath(d.folders.update, kCefUpdateFile);
  const std::string fontList = JoinPath(d.folders.update, kFontUpdateFile);
  // Files an earlier update left for the replace run still wait for it: this
  // update's map no longer lists what did not change since.
  std::vector<std::string> cefNames = StillWaiting(cefList, d.folders.update);
  std::vector<std::string> fontNames = StillWaiting(fontList, d.folders.update);
  d.browserUpdatePending = !cefNames.empty();
  d.fontUpdatePending = !fontNames.empty();
  const bool usePatches = UsePatches();
  std::string errors;
  std::vector<std::string> appliedPatches;
  for (const auto& [name, entry] : d.Map(files_.updateKey)) {
    if (!BothConfined(d.folders.update, name, d.folders.work, name) || !target_->CreateFoldersFor(name)) {
      errors += " " + name;
      continue;
    }
    if (CameAsPatch(name, usePatches)) {
      const int32_t code = name == kLauncherExe && executableWaits ? PatchWaitingExecutable()
                                                                   : ApplyPatchChecked(name, *target_, name);
      if (code == kAlreadyInPlace) continue;
      if (code != 0) {
        errors += " " + FailureEntry(name, code);
        continue;
      }
      appliedPatches.push_back(name + kPatchSuffix);
    }
    if (name == kLauncherExe) {
      d.launcherExeUpdatePending = true;
      d.askLauncherRestart = true;
    } else if (name.starts_with(kCefPrefix)) {
      AddOnce(&cefNames, name);
      d.browserUpdatePending = true;
    } else if (name.ends_with(kFontSuffix)) {
      AddOnce(&fontNames, name);
      d.fontUpdatePending = true;
    } else if (target_->CopyFrom(*staged_, name, name)) {
      staged_->Remove(name);
      if (name == kResourcesZip) d.resourcesChanged = 1;
    } else {
      errors += " " + name;
    }
  }
  if (!unwritable_.empty()) {
    Fail(0, kWriteFailed, unwritable_);
    return;
  }
  if (!errors.empty()) {
    Fail(0, kApplyFailed, errors);
    return;
  }
  if (!CopyFileReplacing(files_.tmpMapPath, files_.mapPath)) {
    Fail(0, kWriteFailed, files_.mapPath);
    return;
  }
  RemoveFile(files_.tmpMapPath);
  host_.UseLauncherVersion(data().remoteMapVersions[files_.remoteKey]);
  WriteOrRemoveList(cefList, cefNames);
  WriteOrRemoveList(fontList, fontNames);
  for (const std::string& patch : appliedPatches) staged_->Remove(patch);
  RemoveFile(files_.refusedPath);
  result_ = kDone;
}

void ApplyUpdateState::Exit(State* /*next*/) {
  total_ = 0;
  pending_.clear();
  staged_.reset();
  target_.reset();
}

}  // namespace zrn::states
