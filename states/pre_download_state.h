// Fetches the next game release's files ahead of its publication into a
// folder of their own ("update/predownload/<version>", each file under its
// MD5), beside whatever chain state is current, so that the later update only
// moves them into place. Asks the gate for the next release's servers, reads
// its map, compares it with the installed game, optionally fetches the patch
// list, downloads what is missing and removes itself. Lives in the
// pre-download slot; created, driven and destroyed on the worker thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "states/gate_document.h"
#include "states/map_document.h"
#include "states/state.h"
#include "transfer/transfer_names.h"

namespace zrn::states {

class PreDownloadState : public State {
 public:
  enum Phase : int32_t {
    kIdle = 0,
    kAskGate = 1,
    kFetchMap = 2,
    kFetchPatches = 3,
    kDownloading = 4,
    kFinishing = 5,
    kFailedPhase = 6,
  };

  explicit PreDownloadState(StateHost& host) : State(host, kGameMode) {}

  [[nodiscard]] int32_t GetType() const override { return kTypePreDownload; }
  void Enter(State* previous) override;
  void Update() override;
  void Exit(State* next) override;
  void OnFileDone(int32_t code, const std::string& url, const std::string& message) override;
  void OnRequestDone(int32_t code, const std::string& url, const std::string& body,
                     const std::string& message) override;
  void OnProgress(double bytesPerSecond) override;
  [[nodiscard]] int64_t NextUpdateDue(uint32_t nowMs) const override;
  [[nodiscard]] bool IsDownloading() const override { return phase_ == kDownloading; }

  [[nodiscard]] int32_t phase() const { return phase_; }
  [[nodiscard]] int32_t pending() const { return pending_; }
  [[nodiscard]] bool hasWork() const { return hasWork_; }

 private:
  // A positive `result` asks for the action of the phase once.
  void Advance(int32_t phase) { phase_ = result_ = phase; }
  void FailWith(int32_t code, const std::string& text, const std::string& detail);
  void Request(const std::string& path, bool gate, AnswerDocument& answer, const DocumentRole& expected);
  void OnGateAnswer(const std::string& body);
  void OnNextMap(const std::string& body);
  void OnPatchList();
  // The comparison's text for the player when the next release cannot be fetched.
  [[nodiscard]] std::string CompareFailureText(int32_t compared);
  void StartDownloads();
  void CheckCompletion();
  void Finish();
  void HandleFailure();
  void CancelTransfers();
  // update/predownload/<preDownloadVersion>; empty when the version is not a folder name.
  [[nodiscard]] std::string VersionFolder();

  int32_t phase_ = kIdle;
  int32_t pending_ = 0;
  bool hasWork_ = false;
  // Pre-download transfers were handed to the engine and may still call back.
  bool transfersQueued_ = false;
  // The next release's servers: the mirrors its files are queued with.
  std::vector<std::string> addresses_;
  // The answers, each read once as it arrives.
  GateDocument gate_;
  MapDocument nextMap_{transfer::kMaxMapAnswer};
  MapDocument patchList_{transfer::kMaxPatchListAnswer};
};

}  // namespace zrn::states
