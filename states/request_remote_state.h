// Fetches the server's version map of the chain's mode from the content
// servers the gate named, and keeps a copy beside the installed map.
// Worker thread.
#pragma once

#include "states/map_document.h"
#include "states/mode_files.h"
#include "states/state.h"
#include "transfer/transfer_names.h"

namespace zrn::states {

class RequestRemoteState : public State {
 public:
  RequestRemoteState(StateHost& host, int32_t mode) : State(host, mode), files_(ModeFiles::For(mode, host.data())) {}

  [[nodiscard]] int32_t GetType() const override { return kTypeRequestRemote; }
  void Enter(State* previous) override;
  void Update() override;
  void Exit(State* /*next*/) override {}
  void OnRequestDone(int32_t code, const std::string& url, const std::string& body,
                     const std::string& message) override;

 private:
  ModeFiles files_;
  MapDocument answer_{transfer::kMaxMapAnswer};
};

}  // namespace zrn::states
