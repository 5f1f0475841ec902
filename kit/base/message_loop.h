// A thread's task queue and loop. The plain loop (PlainMessageLoop) serves the
// worker and tests; the UI kit supplies a GLib-backed loop for the UI thread.
// PostTask may be called from any thread; Run and Quit belong to the owner.
#pragma once

#include "kit/base/task.h"

namespace kit {

class MessageLoop {
 public:
  virtual ~MessageLoop() = default;

  // Queues `task` to run on the loop's thread after `delay` microseconds
  // (0: as soon as possible). Tasks with equal due times run in posting order.
  virtual void PostTask(Task task, Micros delay = 0) = 0;

  // Runs tasks until Quit; returns after the task that called Quit.
  virtual void Run() = 0;

  // Makes Run return; tasks still queued are dropped. Any thread.
  virtual void Quit() = 0;
};

}  // namespace kit
