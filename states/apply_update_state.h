// Turns the downloaded files into the new installation. Game mode: moves (or
// patches, verifies and moves) each file into the game folder in slices of
// one second per tick, keeping the apply list so an interrupted apply
// resumes, and installs the server's map only when every file is in place.
// Launcher mode: applies at once, leaving the executable, browser files and
// fonts in the update folder for the replace run. Worker thread.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/confined_folder.h"
#include "states/apply_list.h"
#include "states/mode_files.h"
#include "states/staging_names.h"
#include "states/state.h"

namespace zrn::states {

class ApplyUpdateState : public State {
 public:
  ApplyUpdateState(StateHost& host, int32_t mode) : State(host, mode), files_(ModeFiles::For(mode, host.data())) {}

  [[nodiscard]] int32_t GetType() const override { return kTypeApplyUpdate; }
  void Enter(State* previous) override;
  void Update() override;
  void Exit(State* next) override;
  [[nodiscard]] int64_t NextUpdateDue(uint32_t /*nowMs*/) const override {
    return gameMode() || result_ != kWorking ? kDueNow : kDueNever;
  }

  [[nodiscard]] const std::vector<std::string>& failed() const { return failed_; }

 private:
  static constexpr int32_t kAlreadyInPlace = 1;

  void StartGameApply();
  void RunGameSlice();
  // One game file into place; an empty text on success, else the failure entry.
  [[nodiscard]] std::string ApplyGameFile(const std::string& name, bool usePatches);
  void FinishGameApply();
  void ApplyLauncherUpdate();
  // Builds the new `name` in the update folder from `oldName` below
  // `oldFolder` and the staged `name`.patch, and checks it against the
  // server's MD5. 0, kAlreadyInPlace (the old file already is the server's;
  // nothing to move), or a failure code. Only a patch at fault is refused:
  // one cut off by the exit or whose new file could not be written here
  // (kPatchWriteFailedCode, naming it in `unwritable_`) is kept.
  [[nodiscard]] int32_t ApplyPatchChecked(const std::string& name, const ConfinedFolder& oldFolder,
                                          const std::string& oldName);
  // The executable's patch when an earlier update of it still waits in the
  // update folder for the replace run: the installed map names that copy, so
  // the patch builds on it rather than on the running executable. A failed
  // patch leaves the waiting copy in place.
  [[nodiscard]] int32_t PatchWaitingExecutable();
  void RefusePatch(const std::string& name);
  [[nodiscard]] bool UsePatches();
  // Whether `name` came as a patch: listed in the patch map and not refused
  // before this apply (those were fetched whole).
  [[nodiscard]] bool CameAsPatch(const std::string& name, bool usePatches);

  ModeFiles files_;
  int32_t total_ = 0;
  std::deque<std::string> pending_;
  std::vector<std::string> failed_;
  std::vector<std::string> refused_;
  std::set<std::string> fetchedWhole_;
  // The new file a patch could not write (full disk); empty while none failed.
  std::string unwritable_;
  ApplyList applyList_;
  // The update folder and the folder the files go to (the game's, or the
  // launcher's working folder), held from Enter to Exit: every file of the
  // apply is installed below these descriptors.
  std::optional<ConfinedFolder> staged_;
  std::optional<ConfinedFolder> target_;
  // Where each file of this apply waits in the update folder.
  StagingNames staging_;
};

}  // namespace zrn::states
