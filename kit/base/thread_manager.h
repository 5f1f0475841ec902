// Registry of the kit's threads by small integer id (0 = UI, 1 = worker) and
// posting to them from anywhere. Posting to an id that is not registered
// drops the task: the thread is gone or not yet there.
#pragma once

#include "kit/base/message_loop.h"
#include "kit/base/task.h"
#include "kit/base/weak_callback.h"

namespace kit {

enum ThreadId : int { kThreadUi = 0, kThreadWorker = 1 };

class ThreadManager {
 public:
  // Registers the calling thread's loop under `id` (replacing any earlier one).
  static void RegisterThread(int id, MessageLoop* loop);
  // Unregisters `id` if the calling thread registered it.
  static void UnregisterThread(int id);

  // True when the task was queued.
  static bool PostTask(int id, Task task);
  static bool PostDelayedTask(int id, Task task, Micros delay);
  // Runs `task` after `delay`, then again every `delay`, `times` times in all
  // (-1: forever), for as long as `owner` lives: the repetition ends with it.
  static bool PostRepeatedTask(int id, const SupportWeakCallback& owner, Task task, Micros delay, int times = -1);

  // The id the calling thread registered, or -1.
  [[nodiscard]] static int CurrentThreadId();
};

}  // namespace kit
