/*
 * Runs the idle state from which the game is started, keeping three timers on the millisecond
 * tick: page refresh, launcher recheck and release poll. The poll is a chain of memory requests,
 * one at a time, tracked by pollPhase_: the gate answer, the current game map, the next release's
 * map and, with patching on, its patch list. Each handler clears the phase and either stops or
 * starts the next request. The last step compares the next release with the installed game to
 * offer a pre-download. Entering may instead ask for a launcher restart or start the game at once.
 */
#include "states/enter_game_state.h"

#include <algorithm>

#include "files/confined_folder.h"
#include "files/path_util.h"
#include "states/expected_roles.h"
#include "states/game_process.h"
#include "states/gate_answer.h"
#include "states/installed_game.h"
#include "states/mode_files.h"
#include "states/pre_download_rules.h"
#include "states/version_text.h"
#include "transfer/name_address.h"

namespace zrn::states {

namespace {

int32_t PeriodOf(int32_t minutes, int32_t fallback) {
  // Minutes from 1 to 99 become milliseconds, so 5 gives 5 * kMinuteMs. Zero, negatives and 100 or
  // more take the fallback.
  return minutes >= 1 && minutes <= 99 ? minutes * kMinuteMs : fallback;
}

// Moves `name` from the launcher's save folder into the game's "save" folder,
// through the game folder's descriptor: a link in place of "save" is not
// written through.
void HandOver(const ConfinedFolder& launcherSave, const ConfinedFolder& game, const char* name) {
  const std::string target = JoinPath(kGameSaveFolder, name);
  // The launcher's copy is removed only after a successful copy, so a failed copy keeps it for a
  // later start.
  if (launcherSave.HasFile(name) && game.CopyFrom(launcherSave, name, target)) launcherSave.Remove(name);
}

}  // namespace

int64_t EnterGameState::Elapsed(uint32_t now, uint32_t since) {
  int64_t elapsed = static_cast<int64_t>(now) - static_cast<int64_t>(since);
  // This handles a tick wrap. With now at 10 and since at kTickModulus - 20, the difference 30 -
  // kTickModulus becomes 30.
  if (elapsed < 0) elapsed += kTickModulus;
  return elapsed;
}

void EnterGameState::ComputePeriods() {
  const StateGateSettings& gate = data().gate;
  refreshPeriod_ = PeriodOf(gate.refreshInterval, kDefaultRefreshMs);
  recheckPeriod_ = PeriodOf(gate.updateInterval, kDefaultRecheckMs);
  // The poll period adds kPollExtraMs on top of the interval or its own base.
  pollPeriod_ = PeriodOf(gate.updateInterval, kDefaultPollBaseMs) + kPollExtraMs;
}

void EnterGameState::Enter(State* /*previous*/) {
  host_.NotifyUi(kMsgRefreshMainWindow, 0, 0);
  result_ = kWorking;
  pollPhase_ = kNoPoll;
  pollDownloadAddresses_.clear();
  pollPreDownloadAddresses_.clear();
  ComputePeriods();
  const uint32_t now = host_.NowMs();
  data().lastRecheck = now;
  // The first poll is due at the first update, however long the machine has
  // been up: the tick count may still be below the period after a boot.
  data().lastPoll = static_cast<uint32_t>((int64_t{now} - pollPeriod_ + kTickModulus) % kTickModulus);
  // A restart question ends Enter, so the game is not started automatically this time.
  if (AskLauncherRestart()) return;
  if (data().startGameAfterCheck) StartGameNow();
}

bool EnterGameState::AskLauncherRestart() {
  StateData& d = data();
  const bool pending = d.launcherExeUpdatePending || d.browserUpdatePending || d.fontUpdatePending;
  // The question comes once: askLauncherRestart is cleared before the box is shown.
  if (!pending || !d.askLauncherRestart) return false;
  d.askLauncherRestart = false;
  host_.NotifyUi(kMsgShowLauncher, 0, 0);
  StateHost* host = &host_;
  DialogRequest question;
  question.title = kStrUpdateNotice;
  question.content = kStrUpdateLauncher;
  question.yesButton = kStrConfirm;
  // A forced update restarts on any answer, closing the box included. Otherwise a No button is
  // offered and only Yes restarts.
  if (d.forceUpdateLauncher) {
    question.callback = [host](int32_t) { host->RestartLauncher(); };
  } else {
    question.noButton = kStrCancel;
    question.callback = [host](int32_t answer) {
      if (answer == kAnswerYes) host->RestartLauncher();
    };
  }
  host_.ShowMessageBox(std::move(question));
  return true;
}

void EnterGameState::StartGameNow() {
  InstalledGame game(data().gamePath, data().folders.work);
  std::string why;
  // The game starts only after Prove succeeds. No map and a refused proof show different notices,
  // the latter with its reason.
  switch (game.Prove(&why)) {
    case InstalledGame::Proof::kNoMap: ShowNotice(kStrCheckGameFailed, ""); return;
    case InstalledGame::Proof::kRefused: ShowNotice(kStrGameNotStarted, why); return;
    case InstalledGame::Proof::kProven: break;
  }
  const ConfinedFolder launcherSave(data().folders.save);
  // The game's "save" folder is made even when there is nothing to hand over.
  (void)game.folder().CreateFoldersFor(JoinPath(kGameSaveFolder, kInstallIdFile));
  // Each file is handed over only when the launcher's save folder holds it.
  HandOver(launcherSave, game.folder(), kInstallIdFile);
  HandOver(launcherSave, game.folder(), kTransToGameFile);
  // The main window is hidden before the start and shown again only when the start fails.
  host_.NotifyUi(kMsgHideMainWindow, 0, 0);
  if (!host_.StartGame(game, &why)) {
    host_.NotifyUi(kMsgShowLauncher, 0, 0);
    ShowNotice(kStrGameNotStarted, why);
    return;
  }
  if (host_.firstInstall()) host_.ClearFirstInstall();
}

void EnterGameState::ShowNotice(const char* content, const std::string& detail) {
  DialogRequest notice;
  notice.title = kStrErrorNotice;
  notice.content = content;
  notice.detail = detail;
  // The detail line appears only for a non-empty reason, so the no-map notice has two lines.
  notice.withDetail = !detail.empty();
  notice.yesButton = kStrConfirm;
  host_.ShowMessageBox(std::move(notice));
}

void EnterGameState::Update() {
  StateData& d = data();
  const uint32_t now = host_.NowMs();
  // The page refresh runs on its own timer, even while a poll is in flight.
  if (Elapsed(now, d.lastRefresh) >= refreshPeriod_) {
    d.lastRefresh = now;
    host_.NotifyUi(kMsgReloadPages, 0, 0);
  }
  if (pollPhase_ != kNoPoll) return;
  transfers().SendQueuedPost();
  // The phase is read again after SendQueuedPost, so a phase set during that call also stops this
  // update.
  if (pollPhase_ != kNoPoll) return;
  // A due recheck takes the whole update; the poll waits for a later one.
  if (Elapsed(now, d.lastRecheck) >= recheckPeriod_) {
    d.lastRecheck = now;
    host_.CheckLauncher();
    return;
  }
  // No poll starts before a local game version is known.
  if (Elapsed(now, d.lastPoll) < pollPeriod_ || d.localGameVersion.empty()) return;
  d.lastPoll = now;
  pollPhase_ = kPollGate;
  transfers().UseGateMirrors();
  transfers().DownloadMemory(GatePath(d), kTypeEnterGame, gate_, GateAnswerRole(d));
}

int64_t EnterGameState::NextUpdateDue(uint32_t nowMs) const {
  // During a poll the next update waits for the request's answer.
  if (pollPhase_ != kNoPoll) return kDueNever;
  const StateData& d = host_.data();
  auto left = [nowMs](uint32_t since, int32_t period) {
    return std::max<int64_t>(0, period - Elapsed(nowMs, since));
  };
  // The shortest time left of the running timers, never below 0. The poll counts only with a local
  // game version, matching Update.
  int64_t due = std::min(left(d.lastRefresh, refreshPeriod_), left(d.lastRecheck, recheckPeriod_));
  if (!d.localGameVersion.empty()) due = std::min(due, left(d.lastPoll, pollPeriod_));
  return due;
}

void EnterGameState::Request(const std::string& path, int32_t phase, AnswerDocument& answer) {
  pollPhase_ = phase;
  transfers().UseDownloadMirrors();
  transfers().DownloadMemory(EncodeNamePath(path), kTypeEnterGame, answer, PolledRole(phase));
}

void EnterGameState::OnRequestDone(int32_t code, const std::string& /*url*/, const std::string& /*body*/,
                                   const std::string& /*message*/) {
  const int32_t phase = pollPhase_;
  // A failed patch-list request still lets the pre-download be judged, with an empty patch list.
  // Any other failure just ends the poll.
  if (code < 0) {
    if (phase == kPollNextPatches) {
      OnNextPatches({});
    } else {
      pollPhase_ = kNoPoll;
    }
    return;
  }
  switch (phase) {
    case kPollGate: OnGateAnswer(); break;
    case kPollGameMap: OnGameMap(); break;
    case kPollNextMap: OnNextMap(); break;
    case kPollNextPatches: OnNextPatches(nextPatches_.TakeEntries()); break;
    default: pollPhase_ = kNoPoll; break;
  }
}

DocumentRole EnterGameState::PolledRole(int32_t phase) {
  const StateData& d = host_.data();
  if (phase == kPollGameMap) return CurrentMapRole(kGameMode, d);
  if (phase == kPollNextMap) return NextMapRole(d);
  // Any other phase expects a game patch list from the installed version to the announced next
  // one.
  return PatchListRole(kGameMode, d.localGameVersion, d.announced.next);
}

void EnterGameState::OnGateAnswer() {
  pollPhase_ = kNoPoll;
  // Announced releases are noted before the answer is read for addresses, and the answer is
  // emptied whether or not it reads.
  NoteAnnouncedReleases(gate_.root(), &data());
  std::string errors;
  const bool read = ReadPreDownloadGateAnswer(gate_, &pollDownloadAddresses_, &pollPreDownloadAddresses_, &errors);
  gate_.Clear();
  if (!read) return;
  transfers().SetDownloadAddresses(pollDownloadAddresses_);
  // The current map is fetched from the download addresses the gate just named.
  Request(kGameMapFile, kPollGameMap, gameMap_);
}

void EnterGameState::OnGameMap() {
  pollPhase_ = kNoPoll;
  const std::string version = gameMap_.result().version;
  // A map without a version ends the poll and leaves the target unchanged.
  if (version.empty()) return;
  StateData& d = data();
  d.targetGameVersion = version;
  if (!d.targetGameVersion.empty() && !d.localGameVersion.empty() && d.targetGameVersion != d.localGameVersion) {
    host_.NotifyUi(kMsgGameUpdateAvailable, 0, 0);
  }
  // Nothing more happens while a pre-download state exists or the pre-download is paused.
  if (host_.preDownloadState() != nullptr || d.preDownloadPaused) return;
  // With old pre-download folders present and a non-positive prune result, the page is refreshed
  // and the poll goes on.
  if (!d.preDownloadFolders.empty() && host_.PruneOldPreDownloads() <= 0) {
    host_.NotifyUi(kMsgPreDownloadPage, 0, 0);
  }
  if (pollPreDownloadAddresses_.empty()) {
    host_.NotifyUi(kMsgPreDownloadPage, 0, 0);
    return;
  }
  transfers().SetDownloadAddresses(pollPreDownloadAddresses_);
  Request(kGameMapFile, kPollNextMap, nextMap_);
}

void EnterGameState::OnNextMap() {
  pollPhase_ = kNoPoll;
  StateData& d = data();
  VersionMap& next = d.Map(kRemotePreDownloadKey);
  next = nextMap_.TakeEntries();
  const std::string version = VersionOf(next);
  if (version.empty()) return;
  d.preDownloadVersion = version;
  // Any comparison result other than kCandidateNewer stops here, after only a page refresh.
  if (CompareVersions(version, d.localGameVersion, d.targetGameVersion) != kCandidateNewer) {
    host_.NotifyUi(kMsgPreDownloadPage, 0, 0);
    return;
  }
  if (d.patchOption > 0) {
    transfers().SetDownloadAddresses(pollPreDownloadAddresses_);
    // The patch list starts from the installed version and is fetched from the pre-download
    // addresses.
    Request(PatchListPath(d.localGameVersion), kPollNextPatches, nextPatches_);
    return;
  }
  EvaluatePreDownload();
}

void EnterGameState::OnNextPatches(VersionMap patches) {
  pollPhase_ = kNoPoll;
  // The list is trimmed by DropPatchesOfLargeFiles against the next map before it is stored.
  DropPatchesOfLargeFiles(data().Map(kRemotePreDownloadKey), &patches);
  data().Map(kPreDownloadPatchKey) = std::move(patches);
  EvaluatePreDownload();
}

void EnterGameState::EvaluatePreDownload() {
  StateData& d = data();
  // A negative folder check and a zero one notify the page differently; only a positive one goes
  // on.
  const int32_t folder = host_.CheckPreDownloadFolder();
  if (folder < 0) {
    host_.NotifyUi(kMsgPreDownloadPage, 0, 0);
    return;
  }
  if (folder == 0) {
    host_.NotifyUi(kMsgPreDownloadPage, 3, 0);
    return;
  }
  // When the pre-download is already wanted, it starts without computing an offer.
  if (d.preDownloadWanted) {
    host_.StartPreDownload();
    return;
  }
  if (!host_.LoadLocalGameMap()) {
    host_.NotifyUi(kMsgPreDownloadPage, 0, 0);
    return;
  }
  std::vector<std::string> scratch;
  VersionMap& update = d.Map(kUpdatePreDownloadKey);
  // The next map is diffed against the installed one. An empty result is reported the same way as
  // a folder check of zero.
  Diff(&d.Map(kLocalGameKey), d.Map(kRemotePreDownloadKey), &update, &scratch);
  if (update.empty()) {
    host_.NotifyUi(kMsgPreDownloadPage, 3, 0);
    return;
  }
  // The offered size is computed from the update set together with the patch list and the patch
  // option.
  d.preDownloadBytes = PreDownloadBytes(update, d.Map(kPreDownloadPatchKey), d.patchOption);
  host_.NotifyUi(kMsgPreDownloadPage, kPagePreDownloadOffer, 0);
}

}  // namespace zrn::states
