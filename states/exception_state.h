// The end of a failed game-mode chain: shows the error box with a retry
// button and stays current until the player or a timer starts a new chain.
// Worker thread.
#pragma once

#include "states/state.h"

namespace zrn::states {

class ExceptionState : public State {
 public:
  // Copies the failure of `failed`.
  ExceptionState(StateHost& host, const State& failed);

  [[nodiscard]] int32_t GetType() const override { return kTypeException; }
  void Enter(State* previous) override;
  void Update() override {}
  void Exit(State* /*next*/) override {}
  [[nodiscard]] int64_t NextUpdateDue(uint32_t /*nowMs*/) const override { return kDueNever; }
};

}  // namespace zrn::states
