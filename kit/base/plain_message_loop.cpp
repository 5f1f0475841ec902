/*
 * Keeps tasks in a heap ordered by due time, then by posting sequence. Run sleeps on the condition
 * variable until the top task is due or a post or Quit wakes it.
 */
#include "kit/base/plain_message_loop.h"

#include <chrono>
#include <utility>

namespace kit {

void PlainMessageLoop::PostTask(Task task, Micros delay) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push(Pending{NowMicros() + (delay > 0 ? delay : 0), nextSequence_++, std::move(task)});
  }
  wake_.notify_one();
}

void PlainMessageLoop::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    if (pending_.empty()) {
      wake_.wait(lock);
      continue;
    }
    Micros wait = pending_.top().due - NowMicros();
    if (wait > 0) {
      wake_.wait_for(lock, std::chrono::microseconds(wait));
      continue;
    }
    // top() is const, so the task is moved out through a cast just before pop discards the entry.
    Task task = std::move(const_cast<Pending&>(pending_.top()).task);
    pending_.pop();
    // Running the task unlocked lets it post to this loop or call Quit without deadlocking.
    lock.unlock();
    task();
    if (afterTask_) afterTask_();
    lock.lock();
  }
  pending_ = {};
}

void PlainMessageLoop::SetAfterTaskHook(Task hook) { afterTask_ = std::move(hook); }

void PlainMessageLoop::Quit() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
}

}  // namespace kit
