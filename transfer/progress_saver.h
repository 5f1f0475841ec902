// Makes the received part of a file durable and then records it in the file's
// resume file, away from the network loop: the flush and the resume file's
// own flush each wait on the disk, and the transfers should keep moving
// meanwhile. A resume file still only names bytes that are on disk: the
// progress handed in was written before the flush starts, and nothing is
// saved when the flush fails.
//
// Thread: the worker thread submits and settles; the saver's own thread
// (started at the first job, joined by the destructor) flushes and saves.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"
#include "transfer/background_threads.h"
#include "transfer/download_target.h"
#include "transfer/segment_plan.h"

namespace zrn {

class ProgressSaver {
 public:
  struct Job {
    DownloadTarget target;
    std::string md5;                // empty: flush only, the file has no resume file
    platform::UniqueFd data;        // a descriptor of the file (its own, so the range may end meanwhile)
    std::vector<Segment> segments;  // the file's ranges as written so far
  };

  // `flush` makes a descriptor's data durable (fdatasync) and answers 0 on
  // success; it runs on the saver's thread, which joins `background` (may be
  // null) while it lives.
  explicit ProgressSaver(std::function<int(int)> flush, BackgroundThreads* background = nullptr);
  // Finishes the jobs already submitted.
  ~ProgressSaver();
  ProgressSaver(const ProgressSaver&) = delete;
  ProgressSaver& operator=(const ProgressSaver&) = delete;

  // A job for a file that still waits for its turn is replaced: the newer
  // progress covers the older.
  void Submit(Job job);
  // Drops the waiting job of `file` and returns once none of its jobs runs,
  // so the caller may read, replace or delete its resume file without a save
  // landing after it. What the dropped save would have recorded is at most
  // a second of progress, fetched again after a crash.
  void Withdraw(const std::string& file);
  // Returns once every job submitted so far is done.
  void SettleAll();

 private:
  void Run();
  void Save(const Job& job) const;

  std::function<int(int)> flush_;
  BackgroundThreads* background_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;     // guarded by mutex_
  std::string savingFile_;   // the file of the job running, or empty; guarded by mutex_
  bool stopping_ = false;    // guarded by mutex_
  std::thread thread_;       // worker thread only
};

}  // namespace zrn
