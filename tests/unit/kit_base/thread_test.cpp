/*
 * Tests the worker-thread framework. RegisteredThread puts its loop into ThreadManager under a
 * numeric id in Init and takes it out in Cleanup, so tasks can be posted by id only while the
 * thread runs. Each test waits through Recorder for the values its tasks record from the worker.
 * The tests cover ordering of immediate and delayed tasks, repeated tasks ended by a count or by
 * their owner's destruction, the plain loop's after-task hook and Quit, and cancelling weak
 * callbacks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "kit/base/framework_thread.h"
#include "kit/base/plain_message_loop.h"
#include "kit/base/thread_manager.h"

namespace kit {
namespace {

// Collects values from any thread and lets the test wait for a count.
class Recorder {
 public:
  void Add(int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.push_back(value);
    changed_.notify_all();
  }
  std::vector<int> WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Gives up after ten seconds and returns what has arrived, so a missing value fails the
    // comparison instead of hanging the test.
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return values_.size() >= count; });
    return values_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> values_;
};

class RegisteredThread : public FrameworkThread {
 public:
  RegisteredThread(int id, Recorder* recorder) : FrameworkThread("TestThread"), id_(id), recorder_(recorder) {}

 protected:
  void Init() override {
    ThreadManager::RegisterThread(id_, loop());
    // -1 and -2 mark Init and Cleanup; no task records a negative value.
    recorder_->Add(-1);
  }
  void Cleanup() override {
    ThreadManager::UnregisterThread(id_);
    recorder_->Add(-2);
  }

 private:
  int id_;
  Recorder* recorder_;
};

TEST(FrameworkThread, StartRunsInitBeforeReturningAndStopRunsCleanup) {
  Recorder recorder;
  {
    RegisteredThread thread(7, &recorder);
    ASSERT_TRUE(thread.Start());
    EXPECT_EQ(recorder.WaitFor(1), std::vector<int>({-1}));
    thread.Stop();
    EXPECT_EQ(recorder.WaitFor(2), std::vector<int>({-1, -2}));
  }
  // The thread was destroyed at the end of the block, so id 7 is no longer registered.
  EXPECT_FALSE(ThreadManager::PostTask(7, [] {})) << "an unregistered id drops tasks";
}

TEST(ThreadManager, TasksRunInPostingOrderAndDelaysOrderByDueTime) {
  Recorder recorder;
  RegisteredThread thread(8, &recorder);
  ASSERT_TRUE(thread.Start());
  // Delays are in microseconds (30 and 10 ms here), matching the NowMicros check in the next test.
  // Immediate tasks run first in posting order, then the delayed ones by due time rather than
  // posting order.
  ThreadManager::PostDelayedTask(8, [&] { recorder.Add(3); }, 30000);
  ThreadManager::PostDelayedTask(8, [&] { recorder.Add(2); }, 10000);
  ThreadManager::PostTask(8, [&] { recorder.Add(0); });
  ThreadManager::PostTask(8, [&] { recorder.Add(1); });
  EXPECT_EQ(recorder.WaitFor(5), std::vector<int>({-1, 0, 1, 2, 3}));
}

TEST(ThreadManager, DelayedTaskDoesNotRunEarly) {
  Recorder recorder;
  RegisteredThread thread(9, &recorder);
  ASSERT_TRUE(thread.Start());
  Micros posted = NowMicros();
  std::atomic<Micros> ran{0};
  ThreadManager::PostDelayedTask(9, [&] {
    ran = NowMicros();
    recorder.Add(1);
  }, 20000);
  // Two values: -1 from Init plus the task's own.
  recorder.WaitFor(2);
  EXPECT_GE(ran.load() - posted, 20000);
}

TEST(ThreadManager, RepeatedTaskRunsTheGivenNumberOfTimes) {
  Recorder recorder;
  RegisteredThread thread(10, &recorder);
  ASSERT_TRUE(thread.Start());
  std::atomic<int> runs{0};
  SupportWeakCallback owner;
  // Interval 1000 and at most 3 runs, so the four values are -1 followed by the three runs.
  ThreadManager::PostRepeatedTask(10, owner, [&] { recorder.Add(++runs); }, 1000, 3);
  EXPECT_EQ(recorder.WaitFor(4), std::vector<int>({-1, 1, 2, 3}));
  // A marker posted after the third run's re-post window proves no fourth run.
  ThreadManager::PostDelayedTask(10, [&] { recorder.Add(99); }, 20000);
  EXPECT_EQ(recorder.WaitFor(5), std::vector<int>({-1, 1, 2, 3, 99}));
}

TEST(ThreadManager, RepeatedTaskStopsWithItsOwner) {
  Recorder recorder;
  RegisteredThread thread(11, &recorder);
  ASSERT_TRUE(thread.Start());
  auto owner = std::make_unique<SupportWeakCallback>();
  std::atomic<int> runs{0};
  ThreadManager::PostRepeatedTask(11, *owner, [&] {
    if (++runs == 2) recorder.Add(2);
  }, 1000);
  recorder.WaitFor(2);
  // Destroy the owner on its thread, then prove no run happens afterwards.
  ThreadManager::PostTask(11, [&] {
    owner.reset();
    recorder.Add(100);
  });
  recorder.WaitFor(3);
  // Runs counted once the owner is gone; a marker run 20 ms later must find the same count.
  int runsAtReset = runs.load();
  ThreadManager::PostDelayedTask(11, [&] { recorder.Add(101); }, 20000);
  recorder.WaitFor(4);
  EXPECT_EQ(runs.load(), runsAtReset);
}

// Run executes the tasks on this thread. Quit inside the second task leaves the third unrun, and
// the hook fires only for the two that ran.
TEST(PlainMessageLoop, AfterTaskHookRunsAfterEveryTaskAndQuitDropsTheRest) {
  PlainMessageLoop loop;
  int hookRuns = 0;
  std::vector<int> order;
  loop.SetAfterTaskHook([&] { ++hookRuns; });
  loop.PostTask([&] { order.push_back(1); });
  loop.PostTask([&] {
    order.push_back(2);
    loop.Quit();
  });
  loop.PostTask([&] { order.push_back(3); });
  loop.Run();
  EXPECT_EQ(order, std::vector<int>({1, 2}));
  EXPECT_EQ(hookRuns, 2);
}

TEST(SupportWeakCallback, CancelDropsEarlierCallbacksOnly) {
  SupportWeakCallback owner;
  int runs = 0;
  // Cancelling invalidates only callbacks made before it, so of the two only after runs.
  Task before = owner.ToWeakCallback([&] { ++runs; });
  owner.CancelWeakCallbacks();
  Task after = owner.ToWeakCallback([&] { ++runs; });
  before();
  after();
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace kit
