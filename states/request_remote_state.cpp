/*
 * Downloads the server's map of the chain's mode, stores its entries under the remote key, and
 * writes the received bytes to the temporary map path. In game mode it also records the target
 * version and the MD5 of those bytes. Update hands a failure to HandOverFailure and a success to
 * the version check.
 */
#include "states/request_remote_state.h"

#include "files/file_io.h"
#include "files/md5.h"
#include "states/check_version_state.h"
#include "states/expected_roles.h"
#include "states/file_move.h"
#include "transfer/name_address.h"

namespace zrn::states {

void RequestRemoteState::Enter(State* /*previous*/) {
  host_.NotifyUi(kMsgRefreshMainWindow, 0, 0);
  result_ = kWorking;
  transfers().UseDownloadMirrors();
  transfers().DownloadMemory(EncodeNamePath(files_.remoteMapName), kTypeRequestRemote, answer_,
                             CurrentMapRole(mode_, data()));
  host_.NotifyUi(kMsgStateProgress, 0, 95);
}

void RequestRemoteState::OnRequestDone(int32_t code, const std::string& url, const std::string& body,
                                       const std::string& message) {
  result_ = kFailed;
  if (code < 0) {
    Fail(code, kRequestFailed + message, url);
    return;
  }
  // Read once as it arrived; the body is written as the server sent it.
  const MapReading& reading = answer_.result();
  VersionMap& remote = data().Map(files_.remoteKey);
  // The entries are taken before the read check, so a failed read still replaces the remote map
  // with what TakeEntries yields.
  remote = answer_.TakeEntries();
  if (!reading.read) {
    Fail(0, kLoadFailed + reading.errors, body);
    return;
  }
  CreateParentFolder(files_.tmpMapPath);
  if (!WriteWholeFileAtomic(files_.tmpMapPath, body)) {
    Fail(0, kWriteFailed, files_.tmpMapPath);
    return;
  }
  if (gameMode()) {
    data().targetGameVersion = VersionOf(remote);
    data().remoteGameMapMd5 = Md5Hex(body);
  }
  // An answer without version text keeps the earlier remoteVersion, yet remoteMapVersions still
  // records the empty text for this key.
  if (!reading.version.empty()) data().remoteVersion = reading.version;
  data().remoteMapVersions[files_.remoteKey] = reading.version;
  result_ = kDone;
}

void RequestRemoteState::Update() {
  if (result_ == kWorking) return;
  if (result_ == kFailed) {
    HandOverFailure();
  } else {
    host_.SetState(std::make_unique<CheckVersionState>(host_, mode_));
  }
}

}  // namespace zrn::states
