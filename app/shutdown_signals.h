// Turns SIGTERM and SIGINT into the launcher's normal close, so clean-up
// runs and nothing is left half-written. Block() must run on the primary
// thread before any other thread exists (threads inherit the mask); the
// watcher thread then receives the signals with sigwait.
#pragma once

#include <functional>
#include <thread>

namespace zrn {

class ShutdownSignals {
 public:
  // Blocks SIGTERM and SIGINT for this thread and every thread it creates.
  static void Block();

  // Starts watching; `onSignal` runs on the watcher thread at each signal.
  explicit ShutdownSignals(std::function<void()> onSignal);
  // Stops the watcher.
  ~ShutdownSignals();
  ShutdownSignals(const ShutdownSignals&) = delete;
  ShutdownSignals& operator=(const ShutdownSignals&) = delete;

 private:
  std::thread watcher_;
};

}  // namespace zrn
