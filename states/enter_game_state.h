// Where every chain ends and the launcher rests: offers the restart that
// finishes a launcher self-update, starts the game when asked, and while it
// stays current refreshes the activity pages, polls the gate and the content
// servers for a new game version and a pre-downloadable next release, and
// starts a new check chain every few hours. Worker thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "states/gate_document.h"
#include "states/map_document.h"
#include "states/state.h"
#include "transfer/transfer_names.h"

namespace zrn::states {

class EnterGameState : public State {
 public:
  enum PollPhase : int32_t { kNoPoll = 0, kPollGate = 1, kPollGameMap = 2, kPollNextMap = 3, kPollNextPatches = 4 };

  explicit EnterGameState(StateHost& host) : State(host, kGameMode) {}

  [[nodiscard]] int32_t GetType() const override { return kTypeEnterGame; }
  void Enter(State* previous) override;
  void Update() override;
  void Exit(State* /*next*/) override {}
  void OnRequestDone(int32_t code, const std::string& url, const std::string& body,
                     const std::string& message) override;
  [[nodiscard]] int64_t NextUpdateDue(uint32_t nowMs) const override;

  [[nodiscard]] int32_t pollPhase() const { return pollPhase_; }
  [[nodiscard]] int32_t refreshPeriod() const { return refreshPeriod_; }
  [[nodiscard]] int32_t recheckPeriod() const { return recheckPeriod_; }
  [[nodiscard]] int32_t pollPeriod() const { return pollPeriod_; }

  // Milliseconds from `since` to `now` on the wrapping tick.
  [[nodiscard]] static int64_t Elapsed(uint32_t now, uint32_t since);

 private:
  void ComputePeriods();
  // True when the restart question was asked (the game is not started then).
  [[nodiscard]] bool AskLauncherRestart();
  void StartGameNow();
  // A notice with only the confirm button; `detail` empty for a two-line box.
  void ShowNotice(const char* content, const std::string& detail);
  void Request(const std::string& path, int32_t phase, AnswerDocument& answer);
  // The role the document polled in `phase` must carry.
  [[nodiscard]] DocumentRole PolledRole(int32_t phase);
  void OnGateAnswer();
  void OnGameMap();
  void OnNextMap();
  void OnNextPatches(VersionMap patches);
  void EvaluatePreDownload();

  int32_t refreshPeriod_ = kDefaultRefreshMs;
  int32_t recheckPeriod_ = kDefaultRecheckMs;
  int32_t pollPeriod_ = kDefaultPollBaseMs + kPollExtraMs;
  int32_t pollPhase_ = kNoPoll;
  std::vector<std::string> pollDownloadAddresses_;
  std::vector<std::string> pollPreDownloadAddresses_;
  // The poll's answers, each read once as it arrives; of the current map
  // only the version is read.
  GateDocument gate_;
  MapDocument gameMap_{transfer::kMaxMapAnswer, MapDocument::Reading::kVersionOnly};
  MapDocument nextMap_{transfer::kMaxMapAnswer};
  MapDocument nextPatches_{transfer::kMaxPatchListAnswer};
};

}  // namespace zrn::states
