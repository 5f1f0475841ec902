/*
 * Queues the download of every entry in the update set and moves to the apply state once each
 * queued download has reported. Enter resets transfer state, gathers the names whose patches were
 * refused, and counts how many entries expect each MD5. It then checks disk space for every entry
 * and calls Fetch per entry. Fetch picks whole file or patch through AsPatch, offers
 * pre-downloaded copies first and starts the transfer. OnFileDone counts completions or fails the
 * state, and Update waits until finished_ reaches queued_.
 */
#include "states/download_files_state.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "files/file_io.h"
#include "files/json_util.h"
#include "files/path_util.h"
#include "platform/disk_space.h"
#include "states/apply_update_state.h"
#include "states/gate_answer.h"
#include "states/pre_download_reuse.h"
#include "states/request_patch_state.h"
#include "states/staging_names.h"
#include "transfer/size_text.h"
#include "transfer/transfer_names.h"

namespace zrn::states {

namespace {

// A translated text with its "%ls" filled with a size.
std::string WithSize(std::string text, int64_t bytes) {
  // Only the first "%ls" is filled; a text without one comes back unchanged.
  const size_t at = text.find("%ls");
  if (at != std::string::npos) text.replace(at, 3, FormatSizeText(bytes));
  return text;
}

}  // namespace

void DownloadFilesState::Enter(State* /*previous*/) {
  host_.NotifyUi(kMsgRefreshMainWindow, 0, 0);
  result_ = kWorking;
  transfers().UseDownloadMirrors();
  transfers().CancelAll(transfer::kModeUpdate);
  const std::string preFolder = PreDownloadFolder();
  transfers().ResetSpeedStats();
  queued_ = finished_ = 0;

  std::vector<std::string> refused;
  if (ReadJsonStringList(files_.refusedPath, &refused)) {
    // Refused names are added to those already held, so a patch refused earlier stays refused.
    patchRefused_.insert(refused.begin(), refused.end());
  }
  usePatches_ = data().patchOption > 0 && !data().Map(files_.patchKey).empty();
  storedUses_.clear();
  for (const auto& [name, entry] : data().Map(files_.updateKey)) {
    const VersionEntry* expected = nullptr;
    AsPatch(name, entry, &expected);
    // expected points at the patch entry or the entry itself, the same choice Fetch makes later.
    // Uses are therefore counted per MD5 of what actually arrives.
    ++storedUses_[expected->md5];
  }
  // Every entry is checked before any download starts, so a shortage fails the state with nothing
  // queued.
  if (!EveryFileFits()) return;
  int64_t total = 0;
  for (const auto& [name, entry] : data().Map(files_.updateKey)) {
    if (!Fetch(name, entry, preFolder, &total)) {
      // The first name that cannot be placed fails the state and stops queueing; entries queued
      // before it stay queued.
      Fail(0, kUnsafeName + PrintableName(name), files_.remoteMapName);
      break;
    }
  }
  transfers().SetTotalBytes(total);
  host_.NotifyUi(kMsgDownloadProgress, total, transfers().downloadedBytes());
}

std::string DownloadFilesState::PreDownloadFolder() {
  if (!gameMode() || data().targetGameVersion.empty()) return {};
  std::string folder;
  if (!ConfinedJoin(data().folders.preDownload, data().targetGameVersion, &folder) || !IsDirectory(folder)) {
    return {};
  }
  // When the folder holds the temporary pre-download map, a notice is shown whose answer opens the
  // pre-download page. The folder is returned either way.
  if (FileExists(JoinPath(folder, kTmpPreDownloadMapFile))) {
    StateHost* host = &host_;
    DialogRequest notice;
    notice.title = kStrErrorNotice;
    notice.content = kStrDlcClose;
    notice.yesButton = kStrConfirm;
    notice.callback = [host](int32_t) { host->NotifyUi(kMsgPreDownloadPage, 0, 0); };
    host_.ShowMessageBox(std::move(notice));
  }
  return folder;
}

bool DownloadFilesState::Fetch(const std::string& name, const VersionEntry& entry, const std::string& preFolder,
                               int64_t* total) {
  const VersionEntry* found = nullptr;
  const bool asPatch = AsPatch(name, entry, &found);
  const VersionEntry& expected = *found;
  const StagingNames staging = StagingNames::For(mode_, data());
  const std::string localName = asPatch ? staging.Patch(name) : staging.Whole(name);
  // Refused before anything is fetched: a name that leaves the folder or meets a link.
  if (std::string checked; !ConfinedJoin(data().folders.update, localName, &checked)) return false;
  const DownloadTarget target{data().folders.update, localName};
  // keepSource is true while later entries still expect the same MD5. With two entries sharing an
  // MD5, the first call leaves a count of 1 and keeps the stored file; the second leaves 0.
  const bool keepSource = --storedUses_[expected.md5] > 0;
  // The download below is queued whether or not a pre-downloaded copy was staged.
  if (!preFolder.empty()) StagePreDownloaded(ReuseRequest{preFolder, target, expected.md5, keepSource});
  const std::string serverPath =
      asPatch ? PatchFilePath(InstalledPatchVersion(mode_, data()), name) : name;
  ++queued_;
  *total += expected.size;
  transfers().DownloadFile(serverPath, target, expected.md5, expected.size, kTypeDownloadFiles);
  return true;
}

bool DownloadFilesState::EveryFileFits() {
  platform::DiskSpaceInfo space;
  // Free space is capped at INT64_MAX / 2, so adding an old file of up to that size in FitsOnDisk
  // cannot overflow. Free space is -1 when the query fails.
  freeBytes_ = platform::DiskSpace(data().folders.update, &space)
                   ? static_cast<int64_t>(std::min<uint64_t>(space.free_bytes, INT64_MAX / 2))
                   : -1;
  for (const auto& [name, entry] : data().Map(files_.updateKey)) {
    if (!FitsOnDisk(name, entry.size)) {
      Fail(0, WithSize(host_.Text(kStrNeedDiskSpace), entry.size), PrintableName(name));
      return false;
    }
  }
  return true;
}

bool DownloadFilesState::FitsOnDisk(const std::string& name, int64_t size) const {
  // Unknown free space never blocks a download.
  if (freeBytes_ < 0) return true;
  struct stat old {};
  std::string installed;
  // Only a regular file at the confined installed path counts; a link, folder or missing file adds
  // 0. With 100 bytes free and a 300-byte file being replaced, a new file of up to 400 bytes fits.
  // Each entry is checked on its own against the same free space.
  const int64_t oldSize = ConfinedJoin(files_.root, name, &installed) && ::lstat(installed.c_str(), &old) == 0 &&
                                  S_ISREG(old.st_mode)
                              ? old.st_size
                              : 0;
  return size <= freeBytes_ + oldSize;
}

bool DownloadFilesState::AsPatch(const std::string& name, const VersionEntry& entry, const VersionEntry** expected) {
  const VersionMap& patches = data().Map(files_.patchKey);
  auto patch = patches.find(name);
  // A patch is used only when patching is on, the patch map lists the name, and that name's patch
  // was not refused.
  const bool asPatch = usePatches_ && patch != patches.end() && patchRefused_.count(name) == 0;
  *expected = asPatch ? &patch->second : &entry;
  return asPatch;
}

void DownloadFilesState::OnFileDone(int32_t code, const std::string& url, const std::string& message) {
  // A negative code fails the whole state; any other code counts as one finished file.
  if (code < 0) {
    Fail(code, message, url);
    return;
  }
  ++finished_;
}

void DownloadFilesState::Update() {
  if (result_ == kFailed) {
    HandOverFailure();
    return;
  }
  // Failure is handled first, so a failed download is reported even while others are still
  // outstanding.
  if (finished_ < queued_) return;
  transfers().ReportSpeedAndSize(kReportDone);
  if (host_.firstInstall()) {
    transfers().ReportTransferSummary(kActionDownloadFinish, kEventDownloadFinish);
  } else {
    transfers().ReportTransferSummary(kActionUpdateFinish, kEventUpdateFinish);
  }
  host_.SetState(std::make_unique<ApplyUpdateState>(host_, mode_));
}

void DownloadFilesState::Exit(State* /*next*/) { queued_ = finished_ = 0; }

}  // namespace zrn::states
