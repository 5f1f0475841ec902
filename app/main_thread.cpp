/*
 * Brings the launcher up and down around the UI loop by running the UiHooks in order: context, UI
 * thread registration, worker, UI and its repeated tick on the way up; UI release, transfer stop,
 * worker stop, unregistration and the after-worker hook on the way down. Hooks left empty are
 * skipped.
 */
#include "app/main_thread.h"

#include <utility>

#include "kit/base/thread_manager.h"

namespace zrn {

namespace {

void RunHook(const std::function<void()>& hook) {
  if (hook) hook();
}

}  // namespace

MainThread::MainThread(UiHooks hooks) : kit::FrameworkThread("MainThread"), hooks_(std::move(hooks)) {}

MainThread::~MainThread() = default;

void MainThread::RequestClose() {
  // Falls back to ending the loop when there is no close hook or the post to the UI thread fails.
  if (hooks_.requestClose && kit::ThreadManager::PostTask(kit::kThreadUi, hooks_.requestClose)) return;
  QuitLoop();
}

void MainThread::Init() {
  RunHook(hooks_.initContext);
  kit::ThreadManager::RegisterThread(kit::kThreadUi, loop());
  worker_ = std::make_unique<MiscThread>(hooks_.worker ? hooks_.worker() : WorkerHooks{});
  // Without a worker the window still comes up; it just never advances.
  if (!worker_->StartWorker()) worker_.reset();
  RunHook(hooks_.createUi);
  if (hooks_.uiTick) kit::ThreadManager::PostRepeatedTask(kit::kThreadUi, *this, hooks_.uiTick, kUiTickPeriod);
}

void MainThread::Cleanup() {
  RunHook(hooks_.releaseUi);
  RunHook(hooks_.stopTransfers);
  if (worker_) {
    worker_->Stop();
    worker_.reset();
  }
  kit::ThreadManager::UnregisterThread(kit::kThreadUi);
  RunHook(hooks_.afterWorker);
}

}  // namespace zrn
