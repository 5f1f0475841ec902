// The worker thread's tick: advances the state machine and pumps transfers.
// It runs every 2 ms while there is work and sleeps otherwise, so an idle
// launcher costs no CPU: the owner tells after each tick when the next one is
// needed, and any other task that runs on the worker (a posted state change,
// a pause toggle, ...) wakes a sleeping tick. Owned by the worker thread.
#pragma once

#include <cstdint>
#include <functional>

#include "kit/base/task.h"
#include "kit/base/weak_callback.h"

namespace zrn {

class WorkerTick : public kit::SupportWeakCallback {
 public:
  static constexpr kit::Micros kPeriod = 2000;
  // Returned by the `nextDue` hook: no tick until new work arrives.
  static constexpr kit::Micros kSleep = -1;

  // `step` is one tick's work. `nextDue` answers, after each tick, how many
  // microseconds until the next one is needed (kPeriod while busy, kSleep
  // when idle, or the time until a state's own timer is due).
  WorkerTick(int threadId, std::function<void()> step, std::function<kit::Micros()> nextDue);

  // Schedules the first tick at the regular period.
  void Start();

  // Called after every task of the worker's loop: a task other than the tick
  // may have brought work, so a sleeping tick is scheduled again.
  void AfterTask();

  [[nodiscard]] uint64_t ticks() const { return ticks_; }

 private:
  void Run(uint64_t generation);
  void Schedule(kit::Micros delay);

  int threadId_;
  std::function<void()> step_;
  std::function<kit::Micros()> nextDue_;
  uint64_t generation_ = 0;     // a tick task of an older generation does nothing
  kit::Micros scheduledDue_ = -1;  // due time of the pending tick, -1 when none
  bool justTicked_ = false;
  uint64_t ticks_ = 0;
};

}  // namespace zrn
