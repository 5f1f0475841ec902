// One interactive launcher per user: the named lock "_ZRN_LAUNCHER_" is held
// for the life of the process. A second start finds the first one's main
// window and asks it to come to the front, then ends.
#pragma once

#include "platform/named_lock.h"

namespace zrn {

class SingleInstance {
 public:
  enum class Outcome {
    kFirst,          // this process holds the lock now
    kActivatedOther, // another launcher runs; its window was asked to show itself
    kOtherNoWindow,  // another launcher runs but shows no window (starting or ending)
  };

  // Takes the lock, or activates the launcher that holds it. A lock that
  // cannot be taken for another reason (no private runtime folder) counts as
  // held: the reason goes to stderr and this launcher does not start.
  [[nodiscard]] Outcome Acquire();

 private:
  platform::NamedLock lock_;
};

// Asks the window to show itself: 2026 when it is hidden, then a restore
// and raise. False when the window is gone.
bool ActivateLauncherWindow(int64_t handle);

}  // namespace zrn
