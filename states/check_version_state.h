// Compares the installed map with the server's map and decides what comes
// next: fetch patches, download files, or rest in the game-entry state.
// Names the server lists are refused unless they stay inside their folder.
// Worker thread.
#pragma once

#include <string>
#include <vector>

#include "states/mode_files.h"
#include "states/state.h"

namespace zrn::states {

class CheckVersionState : public State {
 public:
  CheckVersionState(StateHost& host, int32_t mode) : State(host, mode), files_(ModeFiles::For(mode, host.data())) {}

  [[nodiscard]] int32_t GetType() const override { return kTypeCheckVersion; }
  void Enter(State* previous) override;
  void Update() override;
  void Exit(State* /*next*/) override { stale_.clear(); }
  [[nodiscard]] int64_t NextUpdateDue(uint32_t /*nowMs*/) const override {
    return result_ == kWorking ? kDueNever : kDueNow;
  }

  [[nodiscard]] const std::vector<std::string>& stale() const { return stale_; }

 private:
  // Why the server's map cannot be used, naming the entry; empty when it can.
  [[nodiscard]] std::string MapError();
  void SkipAppliedFiles();
  void DropRemovedSkin();
  void StartFetching();
  void FinishUpToDate();

  ModeFiles files_;
  std::vector<std::string> stale_;
};

}  // namespace zrn::states
