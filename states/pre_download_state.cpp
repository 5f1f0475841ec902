/*
 * Runs as a phase machine: Advance gives phase_ and result_ the same positive value, and Update
 * then performs that phase's action once (ask the gate, fetch the map, fetch the patch list, start
 * downloads or finish). OnRequestDone routes each answer to its handler, and the handler either
 * advances or calls FailWith. FailWith parks the state in kFailedPhase, and HandleFailure reports
 * the failure on a later Update. While downloading, OnFileDone counts pending_ down, and
 * CheckCompletion renames the started map once that count reaches zero. Both Finish and
 * HandleFailure end by asking the host to stop the pre-download.
 */
#include "states/pre_download_state.h"

#include <algorithm>
#include <set>
#include <vector>

#include "files/file_io.h"
#include "files/path_util.h"
#include "states/expected_roles.h"
#include "states/file_move.h"
#include "states/gate_answer.h"
#include "states/mode_files.h"
#include "states/pre_download_rules.h"
#include "states/version_text.h"
#include "transfer/name_address.h"
#include "transfer/transfer_names.h"

namespace zrn::states {

void PreDownloadState::Enter(State* /*previous*/) {
  CreateFolders(data().folders.preDownload);
  // A fresh run has nothing to offer until the next map shows missing files.
  hasWork_ = false;
  Advance(kAskGate);
  host_.NotifyUi(kMsgPreDownloadPage, kPagePreDownloadRunning, kCodePreDownloadChecking);
}

void PreDownloadState::Update() {
  if (result_ > 0) {
    switch (phase_) {
      case kAskGate: Request(GatePath(data()), true, gate_, GateAnswerRole(data())); break;
      // The map comes from the download mirrors that the gate answer installed through
      // SetDownloadAddresses.
      case kFetchMap: Request(kGameMapFile, false, nextMap_, NextMapRole(data())); break;
      case kFetchPatches:
        Request(PatchListPath(data().localGameVersion), false, patchList_,
                PatchListRole(kGameMode, data().localGameVersion, data().preDownloadVersion));
        break;
      case kDownloading: StartDownloads(); break;
      case kFinishing: Finish(); break;  // the state is gone afterwards
      default: break;
    }
    return;
  }
  // HandleFailure runs only when a failure has left result_ negative with the phase at
  // kFailedPhase.
  if (result_ < 0 && phase_ == kFailedPhase) {
    HandleFailure();  // the state may be gone afterwards
    return;
  }
  // While downloading, every update polls completion, and NextUpdateDue keeps those updates
  // coming.
  if (result_ == kWorking && phase_ == kDownloading) CheckCompletion();
}

void PreDownloadState::Exit(State* /*next*/) {
  // Resume files and the started map stay: the next start resumes.
  CancelTransfers();
  // With kIdle, Update has nothing to do and NextUpdateDue answers never.
  phase_ = kIdle;
  result_ = kWorking;
}

int64_t PreDownloadState::NextUpdateDue(uint32_t /*nowMs*/) const {
  // Idle only while the error box is open; every other phase acts or polls completion.
  return phase_ == kIdle ? kDueNever : kDueNow;
}

void PreDownloadState::FailWith(int32_t code, const std::string& text, const std::string& detail) {
  // The phase is set first, so Update sees kFailedPhase together with the failed result.
  phase_ = kFailedPhase;
  Fail(code, text, detail);
}

void PreDownloadState::Request(const std::string& path, bool gate, AnswerDocument& answer,
                               const DocumentRole& expected) {
  // result_ marks the request as running until OnRequestDone sets it.
  result_ = kWorking;
  if (gate) {
    transfers().UseGateMirrors();
    transfers().DownloadMemory(path, kTypePreDownload, answer, expected);
  } else {
    transfers().UseDownloadMirrors();
    // Paths for the content servers are name-encoded; the gate path is sent as it is.
    transfers().DownloadMemory(EncodeNamePath(path), kTypePreDownload, answer, expected);
  }
}

void PreDownloadState::OnRequestDone(int32_t code, const std::string& url, const std::string& body,
                                     const std::string& message) {
  // kFailed is the starting outcome; each handler below replaces it through Advance or FailWith.
  result_ = kFailed;
  if (code < 0) {
    // Without a patch list every file is fetched whole.
    if (phase_ == kFetchPatches) {
      Advance(kDownloading);
      return;
    }
    // The failing phase, so that the gate and the map can be told apart.
    FailWith(code, kPreDlcRequest + std::to_string(phase_) + kPreDlcFailed + message, url);
    return;
  }
  switch (phase_) {
    case kAskGate: OnGateAnswer(body); break;
    case kFetchMap: OnNextMap(body); break;
    case kFetchPatches: OnPatchList(); break;
    // An answer in any other phase is reported as unknown, with the phase number in the text.
    default: FailWith(0, kPreDlcRequest + std::to_string(phase_) + kPreDlcUnknown, url); break;
  }
}

void PreDownloadState::OnGateAnswer(const std::string& body) {
  // Announced releases are noted before the answer is checked, so a failing answer still records
  // them.
  NoteAnnouncedReleases(gate_.root(), &data());
  std::vector<std::string> downloadAddresses, preDownloadAddresses;
  std::string errors;
  const bool read = ReadPreDownloadGateAnswer(gate_, &downloadAddresses, &preDownloadAddresses, &errors);
  // The gate document is emptied once read; only the copied address lists are used after this.
  gate_.Clear();
  if (!read) {
    FailWith(0, kPreDlcGateFailed + errors, body);
    return;
  }
  if (preDownloadAddresses.empty()) {
    FailWith(0, "", "");  // no next release: a silent stop
    return;
  }
  // Kept for StartDownloads, which installs these mirrors again before it queues files.
  addresses_ = preDownloadAddresses;
  transfers().SetDownloadAddresses(addresses_);
  Advance(kFetchMap);
}

std::string PreDownloadState::CompareFailureText(int32_t compared) {
  switch (compared) {
    case kBelowTarget: return host_.Text(kStrDlcOutdated);
    case kNotNewer: return host_.Text(kStrDlcLast);
    case kBeyondTarget: return host_.Text(kStrDlcFirst);
    // An unknown comparison result is shown with its number appended.
    default: return kPreDlcCheckFailed + std::to_string(compared);
  }
}

void PreDownloadState::OnNextMap(const std::string& body) {
  StateData& d = data();
  VersionMap& remote = d.Map(kRemotePreDownloadKey);
  // The entries are taken before the read check; an unreadable map leaves the remote map empty.
  remote = nextMap_.TakeEntries();
  if (!nextMap_.result().read) {
    FailWith(0, kPreDlcRemoteFailed + nextMap_.result().errors, body);
    return;
  }
  const std::string version = VersionOf(remote);
  const int32_t compared = CompareVersions(version, d.localGameVersion, d.targetGameVersion);
  // Only kCandidateNewer goes on; an older, equal or too new release each gets its own text.
  if (compared != kCandidateNewer) {
    FailWith(0, CompareFailureText(compared), "");
    return;
  }
  // The version names a folder: nothing but three runs of digits.
  if (!IsVersionFolderName(version)) {
    FailWith(0, kPreDlcBadVersion + version, kGameMapFile);
    return;
  }
  // VersionFolder reads preDownloadVersion, so it is set before the folder is made.
  d.preDownloadVersion = version;
  const std::string folder = VersionFolder();
  CreateFolders(folder);

  VersionMap& update = d.Map(kUpdatePreDownloadKey);
  update.clear();
  if (!host_.LoadLocalGameMap()) {
    // Without the installed map nothing can be compared; "complete" would be a lie.
    FailWith(0, kPreDlcLoadFailed + JoinPath(d.gamePath, kGameMapFile), "");
    return;
  }
  std::vector<std::string> stale;
  Diff(&d.Map(kLocalGameKey), remote, &update, &stale);
  // Nothing differs: hasWork_ stays false, so Finish records this version as complete.
  if (update.empty()) {
    Advance(kFinishing);
    return;
  }
  hasWork_ = true;
  // When no pre-download is wanted, only its size is computed; hasWork_ makes Finish show the
  // offer page.
  if (!d.preDownloadWanted) {
    d.preDownloadBytes = PreDownloadBytes(update, d.Map(kPreDownloadPatchKey), d.patchOption);
    Advance(kFinishing);
    return;
  }
  // Marks the version as started; renamed once every file is done.
  const std::string started = JoinPath(folder, kTmpPreDownloadMapFile);
  // The server's answer is stored exactly as received, written atomically, so a half-written file
  // never marks the version.
  if (!WriteWholeFileAtomic(started, body)) {
    FailWith(0, kPreDlcWriteFailed + started, "");
    return;
  }
  // Old patch entries are dropped, so a failed patch list request leaves every file to be fetched
  // whole.
  d.Map(kPreDownloadPatchKey).clear();
  // Patches need a local version to patch from; without one, or with a patch option of zero or
  // less, downloading starts at once.
  Advance(d.patchOption > 0 && !d.localGameVersion.empty() ? kFetchPatches : kDownloading);
}

void PreDownloadState::OnPatchList() {
  VersionMap& patches = data().Map(kPreDownloadPatchKey);
  patches = patchList_.TakeEntries();
  DropPatchesOfLargeFiles(data().Map(kUpdatePreDownloadKey), &patches);
  Advance(kDownloading);
}

void PreDownloadState::StartDownloads() {
  StateData& d = data();
  // The files keep these mirrors whatever the resting state's poll sets later.
  transfers().SetDownloadAddresses(addresses_);
  transfers().UseDownloadMirrors();
  // Earlier pre-download transfers are cancelled before the new queue is built.
  transfers().CancelAll(transfer::kModePreDownload);
  result_ = kWorking;
  transfers().ResetSpeedStats();
  const std::string folder = VersionFolder();
  // A version that fails the name check, or that leaves the pre-download folder when joined, gives
  // an empty folder and fails here.
  if (folder.empty()) {
    FailWith(0, kPreDlcBadVersion + d.preDownloadVersion, "");
    return;
  }
  struct Job {
    std::string serverPath;
    std::string md5;
    int64_t size;
  };
  const VersionMap& patches = d.Map(kPreDownloadPatchKey);
  const bool usePatches = d.patchOption > 0 && !patches.empty();
  std::vector<Job> jobs;
  std::set<std::string> stored;
  for (const auto& [name, entry] : d.Map(kUpdatePreDownloadKey)) {
    auto patch = usePatches ? patches.find(name) : patches.end();
    const bool asPatch = patch != patches.end();
    // The expected entry is the patch when the list names the file, and the file itself otherwise;
    // its MD5 becomes the stored name.
    const VersionEntry& expected = asPatch ? patch->second : entry;
    // The MD5 becomes a file name: refuse anything but 32 lower-case hex digits.
    if (!IsMd5FileName(expected.md5)) {
      FailWith(0, kPreDlcBadMd5 + expected.md5, name);
      return;
    }
    // Equal contents are stored (and fetched) once.
    if (!stored.insert(expected.md5).second) continue;
    // A patch is fetched from the local version's patch path, a whole file by its own name.
    jobs.push_back({asPatch ? PatchFilePath(d.localGameVersion, name) : name, expected.md5, expected.size});
  }
  // The count and the flag are set before queuing, because a DownloadFile call can already fail
  // inside the loop.
  pending_ = static_cast<int32_t>(jobs.size());
  transfersQueued_ = true;
  int64_t total = 0;
  for (const Job& job : jobs) {
    // The total counts each stored file once, as queued.
    total += job.size;
    transfers().DownloadFile(job.serverPath, {folder, job.md5}, job.md5, job.size, kTypePreDownload);
    if (result_ < 0) return;  // failed at once; the next update reports it
  }
  transfers().SetTotalBytes(total);
  host_.NotifyUi(kMsgDownloadProgress, total, transfers().downloadedBytes());
  host_.NotifyUi(kMsgPreDownloadPage, kPagePreDownloadRunning, kCodePreDownloadFiles);
  host_.NotifyGame(kMsgPreDownloadStatus, 0, kGamePreDownloadRunning);
}

void PreDownloadState::OnFileDone(int32_t code, const std::string& url, const std::string& message) {
  if (code >= 0) {
    // Each finished file lowers pending_; CheckCompletion acts when it reaches zero.
    --pending_;
    return;
  }
  if (result_ >= 0) FailWith(code, message, url);  // the first failure is the one reported
}

void PreDownloadState::OnProgress(double bytesPerSecond) { transfers().AddSpeedSample(bytesPerSecond); }

void PreDownloadState::CheckCompletion() {
  // With no jobs at all, pending_ is already zero and completion follows on the first poll.
  if (pending_ > 0) return;
  transfersQueued_ = false;
  const std::string folder = VersionFolder();
  const std::string started = JoinPath(folder, kTmpPreDownloadMapFile);
  const std::string complete = JoinPath(folder, kPreDownloadMapFile);
  // A missing started map does not fail completion; only a failed rename does.
  if (FileExists(started) && !MoveFileReplacing(started, complete)) {
    FailWith(0, kPreDlcWriteFailed + complete, "");
    return;
  }
  // hasWork_ false makes Finish record the version folder as complete.
  hasWork_ = false;
  Advance(kFinishing);
  transfers().ReportSpeedAndSize(kReportDone);
}

void PreDownloadState::Finish() {
  // kIdle with kWorking keeps Update from acting again before the host removes the state.
  phase_ = kIdle;
  result_ = kWorking;
  StateData& d = data();
  if (hasWork_) {
    host_.NotifyUi(kMsgPreDownloadPage, kPagePreDownloadOffer, 0);
  } else {
    auto& folders = d.preDownloadFolders;
    // The version is added only once, so a repeated completion does not list it twice.
    if (std::find(folders.begin(), folders.end(), d.preDownloadVersion) == folders.end()) {
      folders.push_back(d.preDownloadVersion);
    }
    host_.NotifyUi(kMsgPreDownloadPage, kPagePreDownloadFinished, 0);
    host_.NotifyGame(kMsgPreDownloadStatus, 0, kGamePreDownloadComplete);
  }
  d.preDownloadWanted = false;
  host_.StopPreDownload(true);
}

void PreDownloadState::HandleFailure() {
  phase_ = kIdle;
  // Files still running would call back into a later pre-download.
  CancelTransfers();
  host_.NotifyUi(kMsgPreDownloadPage, kPagePreDownloadNone, 0);
  data().preDownloadWanted = false;
  // With no error text the stop happens at once; otherwise the host is stopped with false only
  // after the error box is answered.
  if (errorText_.empty()) {
    host_.StopPreDownload(true);
    return;
  }
  // The callback captures only the host pointer, so answering the box does not reach into this
  // state.
  StateHost* host = &host_;
  ShowError("", kStrConfirm, [host](int32_t /*answer*/) { host->StopPreDownload(false); });
}

void PreDownloadState::CancelTransfers() {
  // The flag makes a second call a no-op, such as the one from Exit after HandleFailure has
  // already cancelled.
  if (!transfersQueued_) return;
  transfersQueued_ = false;
  transfers().CancelAll(transfer::kModePreDownload);
}

std::string PreDownloadState::VersionFolder() {
  const std::string& version = data().preDownloadVersion;
  std::string folder;
  // Example: "1_2_3" is joined below the pre-download folder; "../x" fails the name check and
  // yields an empty path.
  if (!IsVersionFolderName(version) || !ConfinedJoin(data().folders.preDownload, version, &folder)) return {};
  return folder;
}

}  // namespace zrn::states
