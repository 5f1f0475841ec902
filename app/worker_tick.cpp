/*
 * Keeps at most one pending tick task: Schedule posts a new one only when it fires earlier,
 * bumping the generation so the older task does nothing. After each tick nextDue sets the next
 * delay.
 */
#include "app/worker_tick.h"

#include <utility>

#include "kit/base/thread_manager.h"

namespace zrn {

WorkerTick::WorkerTick(int threadId, std::function<void()> step, std::function<kit::Micros()> nextDue)
    : threadId_(threadId), step_(std::move(step)), nextDue_(std::move(nextDue)) {}

void WorkerTick::Start() { Schedule(kPeriod); }

void WorkerTick::AfterTask() {
  // Skips the tick's own task, so a tick that chose to sleep is not rescheduled at once.
  if (justTicked_) {
    justTicked_ = false;
    return;
  }
  Schedule(kPeriod);
}

void WorkerTick::Run(uint64_t generation) {
  justTicked_ = true;  // neither a tick nor a superseded one brings work
  if (generation != generation_) return;
  scheduledDue_ = -1;
  ++ticks_;
  step_();
  kit::Micros next = nextDue_();
  if (next >= 0) Schedule(next);
}

void WorkerTick::Schedule(kit::Micros delay) {
  kit::Micros due = kit::NowMicros() + delay;
  // An earlier pending tick already covers this request.
  if (scheduledDue_ >= 0 && scheduledDue_ <= due) return;
  scheduledDue_ = due;
  uint64_t generation = ++generation_;
  kit::ThreadManager::PostDelayedTask(threadId_, ToWeakCallback([this, generation] { Run(generation); }), delay);
}

}  // namespace zrn
