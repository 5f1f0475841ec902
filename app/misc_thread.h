// The worker thread ("MiscThread", kit thread 1): runs the update state
// machine, hashing, patching and every transfer, driven by the worker tick.
// Created, started and stopped by the UI thread.
#pragma once

#include <functional>
#include <memory>

#include "app/worker_tick.h"
#include "kit/base/framework_thread.h"

namespace zrn {

// What the worker does; the launcher context supplies these.
struct WorkerHooks {
  std::function<void()> onStart;         // per-run reset, on the worker
  std::function<void()> onStop;          // clean-up, on the worker
  std::function<void()> tick;            // one tick's work
  std::function<kit::Micros()> nextDue;  // see WorkerTick
};

class MiscThread : public kit::FrameworkThread {
 public:
  explicit MiscThread(WorkerHooks hooks);
  ~MiscThread() override;

  // Starts the thread with its loop; true once its initialisation has run.
  bool StartWorker();

  // Ticks run so far (read on the worker; for diagnostics and tests).
  [[nodiscard]] const WorkerTick* tick() const { return tick_.get(); }

 protected:
  void Init() override;
  void Cleanup() override;

 private:
  WorkerHooks hooks_;
  std::unique_ptr<WorkerTick> tick_;
};

}  // namespace zrn
