// Where each entry of a download waits in the update folder. The folder is
// shared: the launcher's own working files lie at its top (its staged
// executable, skin and fonts, the step, apply and refusal lists, the
// pre-download store), and every download keeps a resume file beside its
// data. A game entry whose place would be one of those, or would be the patch
// or resume file of another listed entry ("x.cfg" beside "x"), waits under the
// SHA-256 of its name in a folder of its own instead. The place follows from
// the name and the release's map alone, so a resumed run finds every file
// where the stopped one left it. Plain value; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "states/state_data.h"
#include "states/version_map.h"

namespace zrn::states {

class StagingNames {
 public:
  // Launcher mode: the launcher's own files wait under their own names.
  StagingNames() = default;
  // Game mode: `listed` is the release's whole map and must outlive this.
  explicit StagingNames(const VersionMap& listed) : listed_(&listed) {}

  // The staging of a chain's mode: its release map in game mode.
  [[nodiscard]] static StagingNames For(int32_t mode, StateData& data);

  // Names relative to the update folder of the whole file and of its patch.
  [[nodiscard]] std::string Whole(const std::string& name) const;
  [[nodiscard]] std::string Patch(const std::string& name) const;
  // Whether `name` waits away from its own name.
  [[nodiscard]] bool Relocates(const std::string& name) const;

 private:
  [[nodiscard]] bool MeetsAnotherEntry(const std::string& path, bool topLevel) const;

  const VersionMap* listed_ = nullptr;
};

}  // namespace zrn::states
