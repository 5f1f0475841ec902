/*
 * Runs one background thread that takes queued jobs in order, flushes each job's descriptor and
 * then rewrites the file's resume file. Submit queues a job, or replaces the queued job of the
 * same path, and starts the thread on first use. Withdraw and SettleAll wait on the condition
 * variable that Run signals after every job.
 */
#include "transfer/progress_saver.h"

#include <algorithm>
#include <utility>

#include "transfer/resume_file.h"

namespace zrn {

ProgressSaver::ProgressSaver(std::function<int(int)> flush, BackgroundThreads* background)
    : flush_(std::move(flush)), background_(background) {}

ProgressSaver::~ProgressSaver() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ProgressSaver::Submit(Job job) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto queued =
        std::find_if(jobs_.begin(), jobs_.end(), [&job](const Job& other) { return other.target.Path() == job.target.Path(); });
    if (queued != jobs_.end()) {
      *queued = std::move(job);
    } else {
      jobs_.push_back(std::move(job));
    }
  }
  // The thread is started after the lock is released, and the notify follows, so a job queued
  // before the start is still found by Run's wait.
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  changed_.notify_all();
}

void ProgressSaver::Withdraw(const std::string& file) {
  std::unique_lock<std::mutex> lock(mutex_);
  std::erase_if(jobs_, [&file](const Job& job) { return job.target.Path() == file; });
  changed_.wait(lock, [this, &file] { return savingFile_ != file; });
}

void ProgressSaver::SettleAll() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return savingFile_.empty() && jobs_.empty(); });
}

void ProgressSaver::Run() {
  const BackgroundThreads::Membership member(background_);
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, and nothing left to save
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // The job has already left the queue here, so savingFile_ is how Withdraw and SettleAll learn
    // that a save of this file is still in flight.
    savingFile_ = job.target.Path();
    // Unlocked during the disk waits so that Submit and Withdraw do not block behind a slow flush.
    lock.unlock();
    Save(job);
    lock.lock();
    savingFile_.clear();
    changed_.notify_all();
  }
}

void ProgressSaver::Save(const Job& job) const {
  // A failed flush skips the resume file, so it never records progress that may not be on disk.
  if (flush_(job.data.get()) != 0 || job.md5.empty()) return;
  ResumeFile::Save(job.target, job.md5, job.segments);
}

}  // namespace zrn
