// First state of every chain: establishes the local version map (read from
// its file, or by hashing the installation) and asks the gate for the
// content-server addresses and switches. Worker thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "states/file_hash_pool.h"
#include "states/gate_document.h"
#include "states/mode_files.h"
#include "states/state.h"

namespace zrn::states {

class PrepareState : public State {
 public:
  PrepareState(StateHost& host, int32_t mode) : State(host, mode), files_(ModeFiles::For(mode, host.data())) {}

  [[nodiscard]] int32_t GetType() const override { return kTypePrepare; }
  void Enter(State* previous) override;
  void Update() override;
  void Exit(State* next) override;
  void OnRequestDone(int32_t code, const std::string& url, const std::string& body,
                     const std::string& message) override;
  [[nodiscard]] int64_t NextUpdateDue(uint32_t nowMs) const override;

  [[nodiscard]] bool remoteMapIncluded() const { return remoteMapIncluded_; }
  [[nodiscard]] size_t queuedFiles() const { return hashQueue_.size(); }

 private:
  void PausePreDownload();
  void PrepareLauncher();
  // Whether the launcher update applied earlier still waits for the replace
  // run: the running executable cannot be replaced, so the installed map
  // already names the complete copy in the update folder and the running one
  // differs. That copy then stands for "launcher.exe"; hashing the running one
  // would fetch and apply the same update again at every check.
  [[nodiscard]] bool StagedExecutableWaits(const VersionMap& local);
  void PrepareGame();
  void HashQueue();
  void ReadLauncherAnswer(int32_t code);
  void ReadGameAnswer(int32_t code, const std::string& url, const std::string& body, const std::string& message);
  // The remote game map the gate answer carries in "CDN".
  void ReadIncludedMap(const Json::Value& cdn);
  // The body, or a note that it went to "exception/response.txt" when long.
  [[nodiscard]] std::string AnswerDetail(const std::string& body);

  ModeFiles files_;
  std::string rootFolder_;
  std::deque<std::string> hashQueue_;
  int32_t hashTotal_ = 0;
  // Lives only while the queue is hashed; never outlives the state.
  std::unique_ptr<FileHashPool> hasher_;
  GateDocument gate_;
  bool remoteMapIncluded_ = false;
};

}  // namespace zrn::states
