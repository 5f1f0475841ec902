// Fetches the patch list of the installed version; whether it comes or not,
// the chain goes on to the file downloads (without a list every file is
// fetched whole). Worker thread.
#pragma once

#include "states/map_document.h"
#include "states/mode_files.h"
#include "states/state.h"
#include "transfer/transfer_names.h"

namespace zrn::states {

class RequestPatchState : public State {
 public:
  RequestPatchState(StateHost& host, int32_t mode) : State(host, mode), files_(ModeFiles::For(mode, host.data())) {}

  [[nodiscard]] int32_t GetType() const override { return kTypeRequestPatch; }
  void Enter(State* previous) override;
  void Update() override;
  void Exit(State* /*next*/) override {}
  void OnRequestDone(int32_t code, const std::string& url, const std::string& body,
                     const std::string& message) override;

 private:
  ModeFiles files_;
  MapDocument answer_{transfer::kMaxPatchListAnswer};
};

// The installed version as it appears in patch paths: the game version, or
// the launcher version with "." replaced by "_".
[[nodiscard]] std::string InstalledPatchVersion(int32_t mode, const StateData& data);

}  // namespace zrn::states
