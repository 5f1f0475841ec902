/*
 * Runs the worker loop with a WorkerTick fed by the loop's after-task hook, so any task the worker
 * runs can wake a sleeping tick. Init registers the thread before onStart and the tick; Cleanup
 * undoes them in reverse.
 */
#include "app/misc_thread.h"

#include <utility>

#include "kit/base/plain_message_loop.h"
#include "kit/base/thread_manager.h"

namespace zrn {

MiscThread::MiscThread(WorkerHooks hooks) : kit::FrameworkThread("MiscThread"), hooks_(std::move(hooks)) {}

MiscThread::~MiscThread() { Stop(); }

bool MiscThread::StartWorker() {
  auto loop = std::make_unique<kit::PlainMessageLoop>();
  // tick_ is null before Init creates it and after Cleanup resets it, hence the check.
  loop->SetAfterTaskHook([this] {
    if (tick_) tick_->AfterTask();
  });
  return Start(std::move(loop));
}

void MiscThread::Init() {
  kit::ThreadManager::RegisterThread(kit::kThreadWorker, loop());
  if (hooks_.onStart) hooks_.onStart();
  tick_ = std::make_unique<WorkerTick>(
      kit::kThreadWorker, [this] { if (hooks_.tick) hooks_.tick(); },
      [this] { return hooks_.nextDue ? hooks_.nextDue() : WorkerTick::kSleep; });
  tick_->Start();
}

void MiscThread::Cleanup() {
  tick_.reset();
  if (hooks_.onStop) hooks_.onStop();
  kit::ThreadManager::UnregisterThread(kit::kThreadWorker);
}

}  // namespace zrn
