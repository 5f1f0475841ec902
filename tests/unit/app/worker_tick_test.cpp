/*
 * Runs a MiscThread worker with test hooks. It checks that the worker keeps ticking while nextDue
 * asks for another period, sleeps once it returns kSleep, and wakes when a task is posted to the
 * worker thread. It also checks that the start and stop hooks run on that thread. Cross-thread
 * checks either poll with Eventually or hand a read to the worker through a promise.
 */
#include "app/misc_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "kit/base/thread_manager.h"

namespace zrn {
namespace {

// Polls `done` until it holds or five seconds pass.
template <typename Predicate>
bool Eventually(Predicate done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Reads the tick count on the worker itself, where it is written.
uint64_t TicksOnWorker(const MiscThread& worker) {
  // The task captures the promise by reference, so get() must block until the task has run before
  // the promise leaves scope.
  std::promise<uint64_t> ticks;
  kit::ThreadManager::PostTask(kit::kThreadWorker, [&] { ticks.set_value(worker.tick()->ticks()); });
  return ticks.get_future().get();
}

TEST(WorkerTick, TicksWhileBusySleepsWhenIdleAndWakesOnAPostedTask) {
  std::atomic<int> workLeft{5};
  std::atomic<int> steps{0};
  WorkerHooks hooks;
  hooks.tick = [&] {
    ++steps;
    if (workLeft > 0) --workLeft;
  };
  // Five ticks report work; after that the worker should sleep until something wakes it.
  hooks.nextDue = [&] { return workLeft > 0 ? WorkerTick::kPeriod : WorkerTick::kSleep; };
  MiscThread worker(hooks);
  ASSERT_TRUE(worker.StartWorker());
  ASSERT_TRUE(Eventually([&] { return workLeft == 0; }));
  // Asleep after the fifth tick: nothing ran in between.
  EXPECT_EQ(TicksOnWorker(worker), 5u);
  workLeft = 3;
  // An empty task is enough to wake it.
  kit::ThreadManager::PostTask(kit::kThreadWorker, [] {});
  ASSERT_TRUE(Eventually([&] { return workLeft == 0; }));
  EXPECT_GE(steps.load(), 8) << "three more busy ticks after the wake-up";
  worker.Stop();
}

TEST(WorkerTick, StartAndStopHooksRunOnTheWorker) {
  std::atomic<int> startThread{-2};
  std::atomic<int> stopThread{-2};
  WorkerHooks hooks;
  hooks.onStart = [&] { startThread = kit::ThreadManager::CurrentThreadId(); };
  hooks.onStop = [&] { stopThread = kit::ThreadManager::CurrentThreadId(); };
  MiscThread worker(hooks);
  ASSERT_TRUE(worker.StartWorker());
  EXPECT_EQ(startThread.load(), kit::kThreadWorker);
  worker.Stop();
  EXPECT_EQ(stopThread.load(), kit::kThreadWorker);
  // Once Stop has returned, posting to the worker thread fails.
  EXPECT_FALSE(kit::ThreadManager::PostTask(kit::kThreadWorker, [] {}));
}

}  // namespace
}  // namespace zrn
