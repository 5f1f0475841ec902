/*
 * Flushes a batch of descriptors with the calling thread and up to threads_ minus one helper
 * threads. FlushAll publishes the batch under mutex_ and bumps generation_, which wakes the
 * helpers. Every thread claims the next descriptor through the shared next_ index and flushes
 * outside the lock, so the waits overlap. The caller then waits until no helper is busy and clears
 * batch_.
 */
#include "transfer/parallel_flusher.h"

#include <algorithm>
#include <utility>

namespace zrn {

ParallelFlusher::ParallelFlusher(std::function<int(int)> flush, size_t threads, BackgroundThreads* background)
    : flush_(std::move(flush)), threads_(std::max<size_t>(threads, 1)), background_(background) {}

ParallelFlusher::~ParallelFlusher() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  batchReady_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void ParallelFlusher::FlushAll(const std::vector<platform::UniqueFd>& files) {
  const auto count =
      static_cast<size_t>(std::count_if(files.begin(), files.end(), [](const auto& fd) { return fd.valid(); }));
  if (count == 0) return;
  // Helpers are started only for the first batch that has two or more valid files.
  if (count > 1 && helpers_.empty()) {
    // Only this thread changes the generation: a helper that starts late
    // still sees the batch below as new.
    const uint64_t before = generation_;
    for (size_t i = 1; i < threads_; ++i) helpers_.emplace_back([this, before] { HelperLoop(before); });
  }
  {
    std::lock_guard<std::mutex> guard(mutex_);
    batch_ = &files;
    next_ = 0;
    ++generation_;
  }
  if (count > 1) batchReady_.notify_all();
  // The caller flushes too, so a one-file batch needs no helper.
  FlushTaken();
  std::unique_lock<std::mutex> lock(mutex_);
  helperDone_.wait(lock, [this] { return helpersBusy_ == 0; });
  // batch_ is cleared under the mutex, so a helper that wakes late finds no batch and never reads
  // the caller's vector after it is gone.
  batch_ = nullptr;
}

void ParallelFlusher::HelperLoop(uint64_t seen) {
  const BackgroundThreads::Membership member(background_);
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    batchReady_.wait(lock, [this, &seen] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    if (batch_ == nullptr) continue;  // woke after that batch was done
    ++helpersBusy_;
    lock.unlock();
    FlushTaken();
    lock.lock();
    --helpersBusy_;
    helperDone_.notify_all();
  }
}

void ParallelFlusher::FlushTaken() {
  std::unique_lock<std::mutex> lock(mutex_);
  // next_ is advanced under the lock, so each descriptor is flushed by exactly one thread.
  while (batch_ != nullptr && next_ < batch_->size()) {
    const platform::UniqueFd& file = (*batch_)[next_++];
    if (!file.valid()) continue;
    lock.unlock();
    static_cast<void>(flush_(file.get()));
    lock.lock();
  }
}

}  // namespace zrn
