/*
 * Receives SIGTERM and SIGINT synchronously on one watcher thread with sigwait, running the
 * callback for each; Block must have masked them first.
 */
#include "app/shutdown_signals.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

namespace zrn {

namespace {

// Wakes the watcher when the object goes; never sent from outside.
constexpr int kStopWatching = SIGUSR2;

sigset_t WatchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, kStopWatching);
  return set;
}

}  // namespace

void ShutdownSignals::Block() {
  sigset_t set = WatchedSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

ShutdownSignals::ShutdownSignals(std::function<void()> onSignal) {
  watcher_ = std::thread([onSignal = std::move(onSignal)] {
    sigset_t set = WatchedSignals();
    for (;;) {
      int received = 0;
      // A failed wait or the private stop signal ends the watcher; any other signal runs the
      // callback and waits again.
      if (sigwait(&set, &received) != 0 || received == kStopWatching) return;
      onSignal();
    }
  });
}

ShutdownSignals::~ShutdownSignals() {
  // The signal stays blocked in the watcher, so sigwait takes it and the loop returns.
  pthread_kill(watcher_.native_handle(), kStopWatching);
  watcher_.join();
}

}  // namespace zrn
