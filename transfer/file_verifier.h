// Makes a fully downloaded file durable and checks its MD5 away from the
// network loop: flushing waits on the disk and hashing a large file takes
// seconds, and the other transfers should keep moving meanwhile. Files that
// finish together are flushed together, so their waits on the disk overlap.
// The complete front part of a large file is hashed while its later ranges
// still arrive, so its check reads only the rest.
//
// Thread: the worker thread submits jobs and collects results; the
// verifier's own thread (started at the first job, joined by the destructor)
// flushes, with a few helper threads, and hashes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"
#include "transfer/background_threads.h"
#include "transfer/file_hash.h"
#include "transfer/parallel_flusher.h"

namespace zrn {

class FileVerifier {
 public:
  struct Job {
    enum class Kind {
      kVerify,     // flush `file`, then compare its MD5 with `md5`; answers `ticket`
      kHashAhead,  // the first `end` bytes of `file` are final: hash them now (from `digest` on, when given)
      kForget,     // `file` starts over: drop what was hashed of it
    };
    Kind kind = Kind::kVerify;
    uint64_t ticket = 0;
    std::string file;
    std::string md5;
    int64_t end = 0;
    // The running digest of the file's first bytes, made while they arrived
    // in order: the check continues from it instead of reading them back.
    std::unique_ptr<FileHash> digest;
  };
  struct Result {
    uint64_t ticket = 0;
    bool matches = false;
    std::string actual;  // the file's MD5 (empty when it cannot be read)
  };

  // `flush` makes a descriptor's data durable (fdatasync); it runs on the
  // verifier's thread and helpers of it, several at once. `wake` tells the worker that a result is ready; it is
  // called on the verifier's thread. The verifier's threads join `background`
  // (may be null) while they live. `syncFileSystem` (syncfs; empty: never)
  // makes everything written to a descriptor's file system durable: a batch
  // of many files on one file system is flushed with one call of it.
  FileVerifier(std::function<int(int)> flush, std::function<void()> wake, BackgroundThreads* background = nullptr,
               std::function<int(int)> syncFileSystem = {});
  ~FileVerifier();
  FileVerifier(const FileVerifier&) = delete;
  FileVerifier& operator=(const FileVerifier&) = delete;

  void Submit(Job job);
  // Results finished since the last call, in the order they finished.
  [[nodiscard]] std::vector<Result> TakeResults();

 private:
  void Run();
  // Flushes every file to verify (several at once), then runs the jobs in
  // order.
  [[nodiscard]] std::vector<Result> Work(std::vector<Job>& batch);
  [[nodiscard]] Result Verify(Job& job);
  [[nodiscard]] bool Stopping();
  // One flush of the file system for a batch of many files on it; false
  // when the batch is small, spans file systems or the flush failed.
  [[nodiscard]] bool FlushFileSystemOnce(const std::vector<platform::UniqueFd>& files);

  ParallelFlusher flusher_;  // verifier thread only
  std::function<void()> wake_;
  BackgroundThreads* background_;
  std::function<int(int)> syncFileSystem_;
  std::mutex mutex_;
  std::condition_variable wakeUp_;
  std::deque<Job> jobs_;         // guarded by mutex_
  std::vector<Result> results_;  // guarded by mutex_
  bool stopping_ = false;        // guarded by mutex_
  std::thread thread_;           // worker thread only
  std::map<std::string, FileHash> hashes_;  // verifier thread only
};

}  // namespace zrn
