// Computes the MD5 and size of a list of files on helper threads, a bounded
// number of files ahead of the owner, who takes the results in list order.
// The owning thread (the worker, inside PrepareState's hashing loop) creates,
// drains and destroys the pool; the helpers only read files and compute
// digests and touch nothing else. Destroying the pool stops the helpers and
// waits for the files they are hashing at that moment, nothing more.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zrn::states {

class FileHashPool {
 public:
  struct Digest {
    bool ok = false;  // false when the file could not be opened or read
    std::string md5;
    int64_t size = 0;
  };

  // Starts min(threads, paths.size()) helpers (at least one when there is a
  // path); they stay at most `lookAhead` files ahead of Take.
  FileHashPool(std::vector<std::string> paths, size_t threads, size_t lookAhead);
  ~FileHashPool();
  FileHashPool(const FileHashPool&) = delete;
  FileHashPool& operator=(const FileHashPool&) = delete;

  // Waits for and returns the digest of the next file in list order. Call at
  // most once per path.
  [[nodiscard]] Digest Take();

 private:
  struct Slot {
    bool ready = false;
    Digest digest;
  };

  void Work();
  [[nodiscard]] bool CanClaim() const { return next_ < paths_.size() && next_ < taken_ + slots_.size(); }

  const std::vector<std::string> paths_;
  const size_t helperCount_;
  std::vector<Slot> slots_;  // ring: file i lives in slot i % size
  std::mutex mutex_;
  std::condition_variable workWanted_;
  std::condition_variable digestReady_;
  size_t next_ = 0;   // next file a helper claims
  size_t taken_ = 0;  // next file the owner takes
  bool stopping_ = false;
  std::vector<std::thread> helpers_;  // last: started once everything above exists
};

}  // namespace zrn::states
