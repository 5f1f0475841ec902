// Downloads every file of the update set into the update folder, whole or as
// a ".patch", re-using files a pre-download already fetched. Nothing in the
// installation changes here. Worker thread.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "states/mode_files.h"
#include "states/state.h"

namespace zrn::states {

class DownloadFilesState : public State {
 public:
  DownloadFilesState(StateHost& host, int32_t mode) : State(host, mode), files_(ModeFiles::For(mode, host.data())) {}

  [[nodiscard]] int32_t GetType() const override { return kTypeDownloadFiles; }
  void Enter(State* previous) override;
  void Update() override;
  void Exit(State* next) override;
  void OnFileDone(int32_t code, const std::string& url, const std::string& message) override;

  [[nodiscard]] int32_t queued() const { return queued_; }
  [[nodiscard]] int32_t finished() const { return finished_; }

 private:
  // The pre-download folder of the target version, or empty (launcher mode,
  // or no such folder).
  [[nodiscard]] std::string PreDownloadFolder();
  // Starts one entry's download unless the pre-download folder has it; false
  // when its name cannot be placed in the update folder.
  [[nodiscard]] bool Fetch(const std::string& name, const VersionEntry& entry, const std::string& preFolder,
                           int64_t* total);
  // False, with the disk-space error, when a file of the update cannot fit.
  [[nodiscard]] bool EveryFileFits();
  // Whether a new file of `size` bytes can fit where `name` goes: the free
  // space of the update folder's file system plus the old file it replaces.
  // A map can name any size up to 2^53 - 1; nothing is planned for one that cannot fit.
  [[nodiscard]] bool FitsOnDisk(const std::string& name, int64_t size) const;
  // Whether the entry is fetched as a patch; `expected` is what arrives.
  bool AsPatch(const std::string& name, const VersionEntry& entry, const VersionEntry** expected);

  ModeFiles files_;
  std::set<std::string> patchRefused_;
  // Entries still to come per MD5: a stored pre-download file shared by
  // several entries is copied until the last one.
  std::map<std::string, int32_t> storedUses_;
  bool usePatches_ = false;
  int64_t freeBytes_ = -1;  // of the update folder's file system; -1 when unknown
  int32_t queued_ = 0;
  int32_t finished_ = 0;
};

}  // namespace zrn::states
