#include "states/file_hash_pool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "files/md5.h"

namespace zrn::states {

namespace {

// Asks the kernel to start reading a file that will be hashed soon, so a cold
// cache does not leave a core waiting at the start of every small file.
void Prefetch(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
  close(fd);
}

}  // namespace

FileHashPool::FileHashPool(std::vector<std::string> paths, size_t threads, size_t lookAhead)
    : paths_(std::move(paths)),
      helperCount_(paths_.empty() ? 0 : std::clamp<size_t>(threads, 1, paths_.size())),
      slots_(std::max<size_t>(lookAhead, 1)) {
  helpers_.reserve(helperCount_);
  for (size_t i = 0; i < helperCount_; ++i) helpers_.emplace_back([this] { Work(); });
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
    // The file this helper will most likely take next.
    if (index + helperCount_ < paths_.size()) Prefetch(paths_[index + helperCount_]);
    Digest digest;
    digest.ok = FileMd5(paths_[index], &digest.md5, &digest.size);
    lock.lock();
    slots_[index % slots_.size()] = Slot{true, std::move(digest)};
    digestReady_.notify_one();
  }
}

}  // namespace zrn::states
