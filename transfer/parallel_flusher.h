// Flushes a batch of files with a few long-lived threads. Each flush ends in
// a cache flush of the disk, which costs milliseconds however little was
// written; flushes that wait together share one.
//
// Thread: one caller thread at a time; the helpers are started at the first
// batch of more than one file and joined by the destructor.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"
#include "transfer/background_threads.h"

namespace zrn {

class ParallelFlusher {
 public:
  // `flush` makes a descriptor's data durable (fdatasync); up to `threads`
  // run it at once, the caller's thread being one of them. The helpers join
  // `background` (may be null) while they live.
  ParallelFlusher(std::function<int(int)> flush, size_t threads, BackgroundThreads* background = nullptr);
  ~ParallelFlusher();
  ParallelFlusher(const ParallelFlusher&) = delete;
  ParallelFlusher& operator=(const ParallelFlusher&) = delete;

  // Flushes every valid descriptor of `files` and returns when all are done.
  // A failed flush is not reported: the caller reads the file next.
  void FlushAll(const std::vector<platform::UniqueFd>& files);

 private:
  // Serves every batch after generation `seen`.
  void HelperLoop(uint64_t seen);
  // Flushes files of the current batch until none is left to take.
  void FlushTaken();

  std::function<int(int)> flush_;
  size_t threads_;
  BackgroundThreads* background_;
  std::mutex mutex_;
  std::condition_variable batchReady_;
  std::condition_variable helperDone_;
  const std::vector<platform::UniqueFd>* batch_ = nullptr;  // guarded by mutex_
  size_t next_ = 0;          // next index of batch_ to take; guarded by mutex_
  uint64_t generation_ = 0;  // counts batches; guarded by mutex_
  size_t helpersBusy_ = 0;   // guarded by mutex_
  bool stopping_ = false;    // guarded by mutex_
  std::vector<std::thread> helpers_;  // caller thread only
};

}  // namespace zrn
