#include "states/file_hash_pool.h"

#include <algorithm>
#include <utility>

#include "patch/md5.h"

namespace zrn::states {

FileHashPool::FileHashPool(std::vector<std::string> paths, size_t threads, size_t lookAhead)
    : paths_(std::move(paths)), slots_(std::max<size_t>(lookAhead, 1)) {
  const size_t count = paths_.empty() ? 0 : std::clamp<size_t>(threads, 1, paths_.size());
  helpers_.reserve(count);
  for (size_t i = 0; i < count; ++i) helpers_.emplace_back([this] { Work(); });
}

FileHashPool::~FileHashPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  workWanted_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

FileHashPool::Digest FileHashPool::Take() {
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& slot = slots_[taken_ % slots_.size()];
  digestReady_.wait(lock, [&] { return slot.ready; });
  Digest digest = std::move(slot.digest);
  slot.ready = false;
  ++taken_;
  lock.unlock();
  // A slot came free: a helper waiting at the look-ahead limit may go on.
  workWanted_.notify_one();
  return digest;
}

void FileHashPool::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    workWanted_.wait(lock, [&] { return stopping_ || next_ >= paths_.size() || CanClaim(); });
    if (stopping_ || next_ >= paths_.size()) return;
    const size_t index = next_++;
    lock.unlock();
    Digest digest;
    digest.ok = FileMd5(paths_[index], &digest.md5, &digest.size);
    lock.lock();
    slots_[index % slots_.size()] = Slot{true, std::move(digest)};
    digestReady_.notify_one();
  }
}

}  // namespace zrn::states
