// Counts and times the transfer engine's flushes, fdatasync and syncfs (the
// executable is linked with --wrap for both), and can leave them out so a run shows what
// the flushes cost. Calls come from the worker thread; totals are read after
// the run from any thread.
#pragma once

#include <cstdint>

namespace zrn::dlbench {

struct SyncTotals {
  int64_t calls = 0;
  double seconds = 0;
};

class SyncProbe {
 public:
  // With `skip`, later calls return success without flushing.
  static void SetSkip(bool skip);
  [[nodiscard]] static SyncTotals Totals();
};

}  // namespace zrn::dlbench
