// A thread that waits, doing nothing, until the test ends it: a stand-in for
// another thread of the process whose priority a test changes and reads.
// `around` runs on the thread and must call the `park` it is given (it may
// hold something for the thread's life around that call).
#pragma once

#include <sys/types.h>

#include <functional>
#include <future>
#include <thread>

#include "platform/thread_priority.h"

namespace zrn::test {

class ParkedThread {
 public:
  using Around = std::function<void(const std::function<void()>& park)>;

  explicit ParkedThread(Around around = [](const std::function<void()>& park) { park(); })
      : thread_([this, around = std::move(around)] {
          around([this] {
            started_.set_value(platform::ThreadPriority::CurrentThreadId());
            stop_.get_future().wait();
          });
        }) {
    tid_ = started_.get_future().get();
  }
  ~ParkedThread() { End(); }
  ParkedThread(const ParkedThread&) = delete;
  ParkedThread& operator=(const ParkedThread&) = delete;

  void End() {
    if (!thread_.joinable()) return;
    stop_.set_value();
    thread_.join();
  }
  [[nodiscard]] pid_t tid() const { return tid_; }

 private:
  std::promise<pid_t> started_;
  std::promise<void> stop_;
  std::thread thread_;
  pid_t tid_ = 0;
};

}  // namespace zrn::test
