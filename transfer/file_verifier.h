// Makes a fully downloaded file durable and checks its MD5 away from the
// network loop: flushing waits on the disk and hashing a large file takes
// seconds, and the other transfers should keep moving meanwhile. Files that
// finish together are flushed together, so the disk commits them at once.
//
// Thread: the worker thread submits jobs and collects results; the
// verifier's own thread (started at the first job, joined by the destructor)
// flushes and hashes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zrn {

class FileVerifier {
 public:
  struct Job {
    uint64_t ticket = 0;
    std::string file;
    std::string md5;
  };
  struct Result {
    uint64_t ticket = 0;
    bool matches = false;
    std::string actual;  // the file's MD5 (empty when it cannot be read)
  };

  // `flush` makes a descriptor's data durable (fdatasync); it runs on the
  // verifier's thread. `wake` tells the worker that a result is ready; it is
  // called on the verifier's thread.
  FileVerifier(std::function<int(int)> flush, std::function<void()> wake);
  ~FileVerifier();
  FileVerifier(const FileVerifier&) = delete;
  FileVerifier& operator=(const FileVerifier&) = delete;

  void Submit(Job job);
  // Results finished since the last call, in the order they finished.
  [[nodiscard]] std::vector<Result> TakeResults();

 private:
  void Run();
  // Flushes every file of the batch (writeback started for all first), then
  // hashes each.
  [[nodiscard]] std::vector<Result> Verify(const std::vector<Job>& batch) const;

  std::function<int(int)> flush_;
  std::function<void()> wake_;
  std::mutex mutex_;
  std::condition_variable wakeUp_;
  std::deque<Job> jobs_;         // guarded by mutex_
  std::vector<Result> results_;  // guarded by mutex_
  bool stopping_ = false;        // guarded by mutex_
  std::thread thread_;           // worker thread only
};

}  // namespace zrn
