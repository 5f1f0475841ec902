// The launcher's context, transfer engine and worker thread inside the test
// process, for whole chains against real servers. The test thread starts
// work the way the UI thread does and reads the worker's state through
// tasks posted to it. Test thread only.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "app/launcher_context.h"
#include "app/misc_thread.h"
#include "kit/base/thread_manager.h"
#include "transfer/downloader.h"

namespace zrn::test {

class LauncherWorker {
 public:
  LauncherWorker() = default;
  ~LauncherWorker() { Stop(); }
  LauncherWorker(const LauncherWorker&) = delete;
  LauncherWorker& operator=(const LauncherWorker&) = delete;

  [[nodiscard]] LauncherContext& context() { return context_; }
  [[nodiscard]] Downloader& downloader() { return downloader_; }

  // The context's start-up for a launcher in `folder`; a UI stand-in may be
  // wired to the context between this and StartWorker.
  void InitContext(const std::string& folder);
  [[nodiscard]] bool StartWorker();
  // Both.
  [[nodiscard]] bool Start(const std::string& folder);
  void Stop();

  // Runs `task` on the worker thread and returns its result.
  template <typename Result>
  Result OnWorker(std::function<Result()> task) {
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> future = promise->get_future();
    const bool posted =
        kit::ThreadManager::PostTask(kit::kThreadWorker, [promise, task] { promise->set_value(task()); });
    ExpectPosted(posted);
    return future.get();
  }

  [[nodiscard]] int32_t CurrentType();
  // Waits until the chain rests (game entry) or failed (exception state),
  // in a state other than `startedFrom`; -1 at the deadline.
  [[nodiscard]] int32_t WaitForChainEnd(int32_t startedFrom = -1,
                                        std::chrono::seconds limit = std::chrono::seconds(90));
  // Waits until `done` holds on the worker; false at the deadline.
  [[nodiscard]] bool WaitOnWorker(const std::function<bool()>& done);
  // Starts a game check as the UI does and waits for the chain's end.
  [[nodiscard]] int32_t CheckGameAndWait();
  // The current state's error text.
  [[nodiscard]] std::string ErrorText();

 private:
  static void ExpectPosted(bool posted);

  Downloader downloader_;
  LauncherContext context_{downloader_};
  std::unique_ptr<MiscThread> worker_;
};

}  // namespace zrn::test
