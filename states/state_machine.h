// The two state slots of the launcher (the current chain state and the
// pre-download state), the one way to replace the current state, and the
// delivery of transfer results to the state that asked for them. Owned by the
// launcher context; used on the worker thread only (asserted in debug builds).
//
// The chain of the current slot; each arrow is one SetState, traced by name
// ("Prepare -> CheckVersion") to the launcher's trace log:
//
//   CheckGame, CheckLauncher
//     -> Prepare        reads the local map, asks the gate
//     -> RequestRemote  fetches the remote map (skipped when the gate sent it)
//     -> CheckVersion   compares the maps    --- up to date -------------+
//     -> RequestPatch   fetches the patch list (only with patches on)    |
//     -> DownloadFiles  whole files or patches into the update folder    |
//     -> ApplyUpdate    moves and patches them into place                |
//     -> EnterGame  <----------------------------------------------------+
//                       starts the game, then rests and polls the gate
//
//   a failure in game mode     -> Exception (the error box; retry: CheckGame)
//   a failure in launcher mode -> EnterGame (silently on)
//
// The pre-download slot runs beside the chain: StartPreDownload fills it,
// StopPreDownload or the state's own end empties it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "states/state.h"

namespace zrn::states {

class StateMachine {
 public:
  StateMachine() = default;
  ~StateMachine();
  StateMachine(const StateMachine&) = delete;
  StateMachine& operator=(const StateMachine&) = delete;

  // Where each transition of the current slot is written as one line,
  // "Prepare -> CheckVersion" (the launcher's trace log); none by default.
  void SetTrace(std::function<void(const std::string&)> trace) { trace_ = std::move(trace); }

  // Makes `next` current unless a state of the same type and the same mode
  // kind is already current (then `next` is dropped). The old state exits
  // before `next` enters and is destroyed after.
  void SetState(std::unique_ptr<State> next);

  // Fills the pre-download slot and enters the state, unless one exists.
  void StartPreDownload(std::unique_ptr<State> state);
  // Leaves and destroys the pre-download state, if any.
  void StopPreDownload();

  // One tick: the current state, then the pre-download state.
  void Update();
  // Milliseconds until a state needs an update; State::kDueNever when none does.
  [[nodiscard]] int64_t NextUpdateDue(uint32_t nowMs) const;

  // Transfer results by tag: tag 9 goes to the pre-download state, any other
  // tag to the current state when its type matches.
  void DeliverFileDone(int32_t tag, int32_t code, const std::string& url, const std::string& message);
  void DeliverRequestDone(int32_t tag, int32_t code, const std::string& url, const std::string& body,
                          const std::string& message);
  // A speed sample: tag 9 goes to the pre-download state; true when the
  // sample belongs to the current file download and goes to the engine.
  [[nodiscard]] bool DeliverSpeedSample(int32_t tag, double bytesPerSecond);

  // Worker end: the current state exits with no successor; both slots empty.
  void Clear();

  [[nodiscard]] State* current() const { return current_.get(); }
  [[nodiscard]] State* preDownload() const { return preDownload_.get(); }
  [[nodiscard]] int32_t currentType() const { return current_ ? current_->GetType() : kTypeNone; }

 private:
  // Keeps replaced states alive until the outermost call into the machine
  // returns: a state may replace or remove itself from its own operations.
  class Busy {
   public:
    explicit Busy(StateMachine& machine) : machine_(machine) { ++machine_.depth_; }
    ~Busy();

   private:
    StateMachine& machine_;
  };

  [[nodiscard]] State* Receiver(int32_t tag) const;
  void Retire(std::unique_ptr<State> state);

  std::unique_ptr<State> current_;
  std::unique_ptr<State> preDownload_;
  std::vector<std::unique_ptr<State>> retired_;
  std::function<void(const std::string&)> trace_;
  int depth_ = 0;
};

}  // namespace zrn::states
