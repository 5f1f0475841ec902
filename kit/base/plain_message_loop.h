// A message loop of tasks only: a queue, a timer heap and a condition
// variable. It sleeps until the next due task or a new post, so an idle loop
// costs nothing. A loop runs once: after Quit it cannot run again.
#pragma once

#include <condition_variable>
#include <mutex>
#include <queue>
#include <vector>

#include "kit/base/message_loop.h"

namespace kit {

class PlainMessageLoop : public MessageLoop {
 public:
  void PostTask(Task task, Micros delay = 0) override;
  void Run() override;
  void Quit() override;

  // Runs after every task on the loop's thread. Set before Run.
  void SetAfterTaskHook(Task hook);

 private:
  struct Pending {
    Micros due;
    uint64_t sequence;  // keeps posting order among equal due times
    Task task;
  };
  struct Later {
    bool operator()(const Pending& a, const Pending& b) const {
      return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }
  };

  std::mutex mutex_;
  std::condition_variable wake_;
  std::priority_queue<Pending, std::vector<Pending>, Later> pending_;
  uint64_t nextSequence_ = 0;
  bool quit_ = false;
  Task afterTask_;
};

}  // namespace kit
