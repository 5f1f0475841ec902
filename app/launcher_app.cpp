#include "app/launcher_app.h"

#include <memory>

#include "app/main_thread.h"
#include "app/main_window_endpoint.h"
#include "app/shutdown_signals.h"
#include "app/window_messages.h"

namespace zrn {

namespace {

// The worker's duties until the state machine takes them over: the first
// tick marks the machine started; with nothing to do the tick sleeps.
WorkerHooks IdleWorker() {
  auto started = std::make_shared<bool>(false);
  WorkerHooks hooks;
  hooks.tick = [started] { *started = true; };
  hooks.nextDue = [started] { return *started ? WorkerTick::kSleep : WorkerTick::kPeriod; };
  return hooks;
}

}  // namespace

void RunLauncher(const LaunchCommand& /*command*/) {
  ShutdownSignals::Block();
  std::unique_ptr<MainWindowEndpoint> endpoint;
  MainThread* running = nullptr;

  UiHooks hooks;
  hooks.worker = IdleWorker;
  hooks.createUi = [&] {
    endpoint = std::make_unique<MainWindowEndpoint>([&](uint32_t message, int64_t, int64_t) -> int64_t {
      if (message == kMsgShowLauncher || message == kMsgActivateWindow) endpoint->SetVisible(true);
      return 0;
    });
    endpoint->Open();
  };
  hooks.requestClose = [&] {
    endpoint.reset();
    running->QuitLoop();
  };

  MainThread thread(hooks);
  running = &thread;
  ShutdownSignals signals([&] { thread.RequestClose(); });
  thread.RunOnCurrentThread();
}

}  // namespace zrn
