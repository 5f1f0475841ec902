#include "transfer/parallel_flusher.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace zrn {
namespace {

// Open descriptors for the flusher to hand over; the flush under test never
// touches them.
std::vector<platform::UniqueFd> Descriptors(size_t count) {
  std::vector<platform::UniqueFd> files;
  for (size_t i = 0; i < count; ++i) files.emplace_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  return files;
}

// Counts flushes per descriptor and the most that waited at once; a flush
// waits (up to a bound) until `together` flushes wait, as on a slow disk.
class FlushLog {
 public:
  explicit FlushLog(int together) : together_(together) {}
  int Flush(int fd) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++flushes_[fd];
    threads_.insert(::gettid());
    mostAtOnce_ = std::max(mostAtOnce_, ++waiting_);
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return waiting_ >= together_ || released_; });
    released_ = true;  // the rest of the batch passes at once
    --waiting_;
    return 0;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, int> flushes_;
  std::set<pid_t> threads_;  // kernel thread ids: a new thread gets a new one
  int together_;
  int waiting_ = 0;
  int mostAtOnce_ = 0;
  bool released_ = false;
};

TEST(ParallelFlusher, FlushesEveryFileOnceWithSeveralWaitingTogether) {
  FlushLog log(4);
  ParallelFlusher flusher([&log](int fd) { return log.Flush(fd); }, 4);
  std::vector<platform::UniqueFd> files = Descriptors(10);
  files.insert(files.begin() + 3, platform::UniqueFd());  // an invalid one is skipped
  flusher.FlushAll(files);
  std::lock_guard<std::mutex> guard(log.mutex_);
  EXPECT_EQ(log.mostAtOnce_, 4);  // would end in the 10 s bound with fewer threads
  ASSERT_EQ(log.flushes_.size(), 10u);
  for (const auto& file : files) {
    if (file.valid()) {
      EXPECT_EQ(log.flushes_[file.get()], 1) << file.get();
    }
  }
}

// The helpers serve one batch after another: no thread is made per batch.
TEST(ParallelFlusher, BatchesReuseTheSameThreads) {
  std::unique_ptr<FlushLog> log;
  ParallelFlusher flusher([&log](int fd) { return log->Flush(fd); }, 3);
  std::set<pid_t> threads;
  for (int batch = 0; batch < 20; ++batch) {
    log = std::make_unique<FlushLog>(3);  // all three threads flush in every batch
    const std::vector<platform::UniqueFd> files = Descriptors(3 + batch % 4);
    flusher.FlushAll(files);
    std::lock_guard<std::mutex> guard(log->mutex_);
    EXPECT_EQ(log->mostAtOnce_, 3);
    for (const auto& file : files) EXPECT_EQ(log->flushes_[file.get()], 1);
    threads.insert(log->threads_.begin(), log->threads_.end());
  }
  EXPECT_EQ(threads.size(), 3u);
}

}  // namespace
}  // namespace zrn
