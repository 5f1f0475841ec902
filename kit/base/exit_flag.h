// The process-wide exit-requested flag: set by the UI thread when the user
// chooses to exit, cleared by the update step before it applies patches, read
// by the streaming patch applier between chunks. Lock-free; any thread.
#pragma once

#include <atomic>

namespace zrn {

inline std::atomic<bool>& ExitRequestedFlag() {
  static std::atomic<bool> flag{false};
  return flag;
}

inline void SetExitRequested(bool requested) {
  ExitRequestedFlag().store(requested, std::memory_order_relaxed);
}

[[nodiscard]] inline bool ExitRequested() {
  return ExitRequestedFlag().load(std::memory_order_relaxed);
}

}  // namespace zrn
