#include "states/prepare_state.h"

#include <json/json.h>

#include <iterator>
#include <memory>
#include <vector>

#include "config/json_member.h"
#include "files/confined_folder.h"
#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "files/path_util.h"
#include "states/check_version_state.h"
#include "states/expected_roles.h"
#include "states/file_move.h"
#include "states/gate_answer.h"
#include "states/request_remote_state.h"
#include "transfer/transfer_names.h"

namespace zrn::states {

namespace {

// Helper threads that digest files ahead of the hashing loop, and how many
// files they may run ahead (a digest is a few dozen bytes).
constexpr size_t kHashThreads = 2;
constexpr size_t kHashLookAhead = 256;

}  // namespace

void PrepareState::Enter(State* /*previous*/) {
  PausePreDownload();
  host_.NotifyUi(kMsgRefreshMainWindow, 0, 0);
  hashQueue_.clear();
  hashTotal_ = 0;
  if (gameMode()) {
    PrepareGame();
  } else {
    PrepareLauncher();
  }
  // A chain reads the server's map anew; the last one's would only take room.
  data().Map(files_.remoteKey).clear();
  result_ = kWorking;
  transfers().UseGateMirrors();
  transfers().DownloadMemory(GatePath(data()), kTypePrepare, gate_, GateAnswerRole(data()));
}

void PrepareState::PausePreDownload() {
  State* preDownload = host_.preDownloadState();
  if (preDownload == nullptr) return;
  if (preDownload->IsDownloading()) {
    transfers().ReportSpeedAndSize(transfer::kTagPause);
    transfers().CancelAll(transfer::kModeUpdate);
    data().preDownloadWanted = !data().preDownloadPaused;
    host_.NotifyUi(kMsgPreDownloadPage, -1, -1);
    host_.NotifyGame(kMsgPreDownloadStatus, 0, 2);
  }
  // A check chain never runs beside a pre-download.
  host_.StopPreDownload(true);
}

void PrepareState::PrepareLauncher() {
  CreateFolders(data().folders.update);
  CreateFolders(data().folders.exception);
  data().resourcesChanged = 0;
  VersionMap& local = data().Map(files_.localKey);
  if (!ReadVersionMapFile(files_.mapPath, &local)) {
    rootFolder_ = NormalizePath(data().folders.work, false);
    for (const char* name : kLauncherHashedFiles) hashQueue_.push_back(JoinPath(rootFolder_, name));
    std::vector<std::string> cef;
    if (ListFilesRecursive(JoinPath(rootFolder_, kCefFolder), {}, &cef) > 0) {
      hashQueue_.insert(hashQueue_.end(), cef.begin(), cef.end());
    }
    hashTotal_ = static_cast<int32_t>(hashQueue_.size());
  }
  if (StagedExecutableWaits(local)) {
    // The map's entry already names the staged executable: nothing to fetch.
    data().launcherExeUpdatePending = true;
    return;
  }
  std::string md5;
  int64_t size = 0;
  if (FileMd5(JoinPath(data().folders.work, kLauncherExe), &md5, &size)) {
    local[kLauncherExe] = VersionEntry{md5, size};
  }
}

bool PrepareState::StagedExecutableWaits(const VersionMap& local) {
  const auto listed = local.find(kLauncherExe);
  if (listed == local.end()) return false;
  const std::string staged = JoinPath(data().folders.update, kLauncherExe);
  if (FileExists(staged + kResumeSuffix) || !FileMd5Equals(staged, listed->second.md5)) return false;
  // A replace run that already happened leaves its source behind: the running
  // executable is then the listed one and nothing waits.
  return !FileMd5Equals(JoinPath(data().folders.work, kLauncherExe), listed->second.md5);
}

void PrepareState::PrepareGame() {
  const std::string& game = data().gamePath;
  // Through the game folder's descriptor: a link planted on the way never
  // takes the copy outside the game.
  const ConfinedFolder gameFolder(game);
  if (gameFolder.HasFile(kUnityResources) && !gameFolder.HasFile(kUnityResourcesSpaced)) {
    (void)gameFolder.CopyFrom(gameFolder, kUnityResources, kUnityResourcesSpaced);
  }
  VersionMap& local = data().Map(files_.localKey);
  if (!ReadVersionMapFile(files_.mapPath, &local)) {
    rootFolder_ = NormalizePath(game, false);
    std::vector<std::string> skipped(std::begin(kSkippedGameFolders), std::end(kSkippedGameFolders));
    std::vector<std::string> found;
    if (ListFilesRecursive(rootFolder_, skipped, &found) > 0) hashQueue_.assign(found.begin(), found.end());
    hashTotal_ = static_cast<int32_t>(hashQueue_.size());
  }
  remoteMapIncluded_ = false;
}

void PrepareState::HashQueue() {
  if (hashQueue_.empty()) return;
  VersionMap& local = data().Map(files_.localKey);
  const size_t prefix = rootFolder_.size() + 1;
  // Helpers read and digest the files ahead; the map and the progress stay
  // here, one file at a time in queue order.
  hasher_ = std::make_unique<FileHashPool>(std::vector<std::string>(hashQueue_.begin(), hashQueue_.end()),
                                           kHashThreads, kHashLookAhead);
  while (!hashQueue_.empty()) {
    const std::string path = hashQueue_.front();
    hashQueue_.pop_front();
    const FileHashPool::Digest digest = hasher_->Take();
    if (!digest.ok || path.size() <= prefix) continue;
    local[NormalizePath(path.substr(prefix), false)] = VersionEntry{digest.md5, digest.size};
    const double done = 1.0 - static_cast<double>(hashQueue_.size()) / hashTotal_;
    host_.NotifyUi(kMsgStateProgress, 0, static_cast<int64_t>(done * 90));
  }
  hasher_.reset();
}

void PrepareState::Update() {
  HashQueue();
  if (result_ == kWorking) return;
  if (result_ == kFailed) {
    HandOverFailure();
  } else if (remoteMapIncluded_) {
    host_.SetState(std::make_unique<CheckVersionState>(host_, mode_));
  } else {
    host_.SetState(std::make_unique<RequestRemoteState>(host_, mode_));
  }
}

void PrepareState::Exit(State* /*next*/) {
  hasher_.reset();
  hashQueue_.clear();
  hashTotal_ = 0;
}

int64_t PrepareState::NextUpdateDue(uint32_t /*nowMs*/) const {
  return result_ == kWorking && hashQueue_.empty() ? kDueNever : kDueNow;
}

void PrepareState::OnRequestDone(int32_t code, const std::string& url, const std::string& body,
                                 const std::string& message) {
  result_ = kFailed;
  if (code >= 0) NoteAnnouncedReleases(gate_.root(), &data());
  if (gameMode()) {
    ReadGameAnswer(code, url, body, message);
  } else {
    ReadLauncherAnswer(code);
  }
  gate_.Clear();
}

void PrepareState::ReadLauncherAnswer(int32_t code) {
  Json::Value others;
  if (code < 0 || !gate_.parsed() || !ParseOthers(gate_.root(), &others)) return;
  StateData& d = data();
  if (const Json::Value* option = FindMember(others, kPatchOption); option != nullptr && option->isInt()) {
    d.patchOption = option->asInt();
  }
  if (const Json::Value* web = FindMember(others, kUseWebExtraParam); web != nullptr && web->isBool()) {
    d.useWebExtraParam = web->asBool();
  }
  if (const Json::Value* check = FindMember(others, kPreDlcCheck); check != nullptr && check->isBool()) {
    d.preDownloadCheck = check->asBool();
  }
  if (const Json::Value* trans = FindMember(others, kTransToGame)) {
    CreateFolders(d.folders.save);
    WriteWholeFileAtomic(JoinPath(d.folders.save, kTransToGameFile), JsonToText(*trans));
  }
  std::vector<std::string> addresses = CollectAddresses(others, kDlcAddr);
  if (addresses.empty()) return;
  d.forceUpdateLauncher = false;
  transfers().SetDownloadAddresses(addresses);
  if (const Json::Value* activity = FindMember(others, kActivityAddr); activity != nullptr && activity->isString()) {
    d.activityAddr = activity->asString();
  }
  if (const Json::Value* force = FindMember(others, kForceUpdateLauncher);
      force != nullptr && force->isString() && !force->asString().empty()) {
    d.forceUpdateLauncher = true;
  }
  result_ = kDone;
}

std::string PrepareState::AnswerDetail(const std::string& body) {
  if (body.size() <= kLongAnswer) return body;
  CreateFolders(data().folders.exception);
  WriteWholeFile(JoinPath(data().folders.exception, kResponseFile), body);
  return kSavedToFile;
}

void PrepareState::ReadGameAnswer(int32_t code, const std::string& url, const std::string& body,
                                  const std::string& message) {
  if (code < 0) {
    Fail(code, kRequestFailed + message, url);
    return;
  }
  if (!gate_.parsed()) {
    Fail(0, kParseFailed + gate_.errors(), AnswerDetail(body));
    return;
  }
  const Json::Value& answer = gate_.root();
  std::vector<std::string> addresses = CollectAddresses(answer, kDlcAddr);
  if (addresses.empty()) {
    Fail(0, kInvalidDlcAddr, AnswerDetail(body));
    return;
  }
  transfers().SetDownloadAddresses(addresses);
  if (const Json::Value* cdn = FindMember(answer, kCdn); cdn != nullptr && cdn->isString()) ReadIncludedMap(*cdn);
  result_ = kDone;
}

void PrepareState::ReadIncludedMap(const Json::Value& cdn) {
  // Read and written where the parsed answer holds it: a map is never copied.
  const char* begin = nullptr;
  const char* end = nullptr;
  if (!cdn.getString(&begin, &end)) return;
  const std::string_view text(begin, static_cast<size_t>(end - begin));
  // A map in another role is not used: the map is then fetched, and checked, on its own.
  if (!transfers().RoleRefusal(text, CurrentMapRole(mode_, data())).empty()) return;
  VersionMap& remote = data().Map(files_.remoteKey);
  CreateParentFolder(files_.tmpMapPath);
  const MapReading reading = ReadMapText(text, &remote);
  if (!reading.read || !WriteWholeFileAtomic(files_.tmpMapPath, text)) return;
  remoteMapIncluded_ = true;
  data().remoteMapVersions[files_.remoteKey] = reading.version;
  // The version being installed; the apply list is kept per target version and map.
  if (!VersionOf(remote).empty()) data().targetGameVersion = VersionOf(remote);
  data().remoteGameMapMd5 = Md5Hex(text);
}

}  // namespace zrn::states
