// The UI thread ("MainThread", kit thread 0), run on the process's primary
// thread. Its initialisation brings up the launcher (context, worker, skin,
// main window), its clean-up takes it down in the reverse order. It owns the
// worker thread.
#pragma once

#include <functional>
#include <memory>

#include "app/misc_thread.h"
#include "kit/base/framework_thread.h"

namespace zrn {

// The launcher's pieces that the UI thread brings up and down, in order.
struct UiHooks {
  std::function<void()> initContext;      // settings, language, gate settings, fonts
  std::function<WorkerHooks()> worker;    // what the worker thread runs
  std::function<void()> createUi;         // skin, common configuration, main window
  std::function<void()> uiTick;           // every 500 ms
  std::function<void()> releaseUi;        // skin archive and drawing resources
  std::function<void()> stopTransfers;    // tell the transfer engine to stop
  std::function<void()> afterWorker;      // after the worker has stopped (pending self-update)
  std::function<void()> requestClose;     // on the UI thread: close the main window (ends the loop)
};

class MainThread : public kit::FrameworkThread {
 public:
  static constexpr kit::Micros kUiTickPeriod = 500000;

  explicit MainThread(UiHooks hooks);
  ~MainThread() override;

  // Asks the launcher to close the way the player would: through the main
  // window's close when there is one, else by ending the UI loop. Any thread.
  void RequestClose();

  [[nodiscard]] bool workerRunning() const { return worker_ != nullptr; }

 protected:
  void Init() override;
  void Cleanup() override;

 private:
  UiHooks hooks_;
  std::unique_ptr<MiscThread> worker_;
};

}  // namespace zrn
