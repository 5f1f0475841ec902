// The bytes of one planned demo file at one release step: its first content,
// then every change of the plan replayed step by step, so a step's file is
// what a real update of the previous step's file would look like (and a
// binary patch between them stays small where the change is small).
// Stateless; any thread.
#pragma once

#include <string>

#include "tools/demo/demo_data_plan.h"

namespace zrn::demo {

class DemoFileContent {
 public:
  // The file's bytes at `step`; the file must be present at that step.
  [[nodiscard]] static std::string Build(const DemoDataPlan& plan, const PlannedFile& file, int step);
};

}  // namespace zrn::demo
