// Base of the update states. One state is current at a time (plus the
// pre-download slot); the StateMachine enters, updates and exits it on the
// worker thread. A state records a failure in its error fields and sets
// `result` to -1; its Update then hands over as the chain's mode says.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "states/state_host.h"
#include "states/state_names.h"

namespace zrn::states {

class State {
 public:
  // NextUpdateDue answers: update at the next regular tick, or not until
  // something (a transfer, a posted task) happens.
  static constexpr int64_t kDueNow = 0;
  static constexpr int64_t kDueNever = -1;

  State(StateHost& host, int32_t mode) : host_(host), mode_(mode) {}
  virtual ~State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  [[nodiscard]] virtual int32_t GetType() const = 0;
  virtual void Enter(State* previous) = 0;
  virtual void Update() = 0;
  virtual void Exit(State* next) = 0;
  virtual void OnFileDone(int32_t /*code*/, const std::string& /*url*/, const std::string& /*message*/) {}
  virtual void OnRequestDone(int32_t /*code*/, const std::string& /*url*/, const std::string& /*body*/,
                             const std::string& /*message*/) {}
  virtual void OnProgress(double /*value*/) {}
  // Milliseconds until this state needs its next update (kDueNow while it
  // works, kDueNever while it only waits for events).
  [[nodiscard]] virtual int64_t NextUpdateDue(uint32_t /*nowMs*/) const { return kDueNow; }
  // True while a pre-download state moves files (a new check pauses it first).
  [[nodiscard]] virtual bool IsDownloading() const { return false; }

  // The failure box of a game-mode chain, and its telemetry report.
  void ShowError(const std::string& noButton, const std::string& yesButton, DialogCallback callback);
  // The detail line of the failure box.
  [[nodiscard]] std::string ErrorDetailText() const;

  [[nodiscard]] int32_t mode() const { return mode_; }
  [[nodiscard]] bool gameMode() const { return mode_ != kLauncherMode; }
  [[nodiscard]] int32_t result() const { return result_; }
  [[nodiscard]] int32_t errorCode() const { return errorCode_; }
  [[nodiscard]] const std::string& errorText() const { return errorText_; }
  [[nodiscard]] const std::string& errorDetail() const { return errorDetail_; }

 protected:
  void Fail(int32_t code, const std::string& text, const std::string& detail);
  // The successor of a failed state: the error box in game mode, the
  // resting state in launcher mode.
  void HandOverFailure();
  StateData& data() { return host_.data(); }
  TransferPort& transfers() { return host_.transfers(); }

  StateHost& host_;
  int32_t mode_;
  int32_t result_ = kWorking;
  int32_t errorCode_ = 0;
  std::string errorText_;
  std::string errorDetail_;
};

}  // namespace zrn::states
