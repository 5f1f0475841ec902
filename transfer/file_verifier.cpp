#include "transfer/file_verifier.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <utility>

#include "platform/unique_fd.h"

namespace zrn {

namespace {

constexpr size_t kFlushThreads = 8;  // flushes waiting on the disk at once

}  // namespace

FileVerifier::FileVerifier(std::function<int(int)> flush, std::function<void()> wake)
    : flush_(std::move(flush)), wake_(std::move(wake)) {}

FileVerifier::~FileVerifier() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  wakeUp_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void FileVerifier::Submit(Job job) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    jobs_.push_back(std::move(job));
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  wakeUp_.notify_one();
}

std::vector<FileVerifier::Result> FileVerifier::TakeResults() {
  std::lock_guard<std::mutex> guard(mutex_);
  return std::exchange(results_, {});
}

void FileVerifier::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wakeUp_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    std::vector<Job> batch(std::make_move_iterator(jobs_.begin()), std::make_move_iterator(jobs_.end()));
    jobs_.clear();
    lock.unlock();
    std::vector<Result> done = Work(batch);
    lock.lock();
    results_.insert(results_.end(), std::make_move_iterator(done.begin()), std::make_move_iterator(done.end()));
    lock.unlock();
    wake_();
    lock.lock();
  }
}

std::vector<FileVerifier::Result> FileVerifier::Work(const std::vector<Job>& batch) {
  std::vector<platform::UniqueFd> files;
  for (const Job& job : batch) {
    files.emplace_back(job.kind == Job::Kind::kVerify ? ::open(job.file.c_str(), O_RDONLY | O_CLOEXEC) : -1);
    // Writeback of every file to verify starts before the first flush waits.
    if (files.back().valid()) ::sync_file_range(files.back().get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  FlushAll(files);
  std::vector<Result> done;
  for (const Job& job : batch) {
    if (Stopping()) break;  // shutting down: nobody waits for the rest
    switch (job.kind) {
      case Job::Kind::kVerify:
        done.push_back(Verify(job));
        break;
      case Job::Kind::kHashAhead:
        // A failed step leaves the hash unusable; the check then reads the whole file.
        if (!hashes_[job.file].HashUpTo(job.file, job.end)) hashes_.erase(job.file);
        break;
      case Job::Kind::kForget:
        hashes_.erase(job.file);
        break;
    }
  }
  return done;
}

// Each flush ends in a cache flush of the disk, which costs milliseconds
// however little was written; flushes that wait together share one.
void FileVerifier::FlushAll(const std::vector<platform::UniqueFd>& files) const {
  std::atomic<size_t> next{0};
  auto flushSome = [&] {
    for (size_t i = next++; i < files.size(); i = next++) {
      // As for every flush of a completed range, a failure does not fail the
      // file: its content is checked next, and no resume file names it.
      if (files[i].valid()) static_cast<void>(flush_(files[i].get()));
    }
  };
  const size_t count = std::count_if(files.begin(), files.end(), [](const auto& fd) { return fd.valid(); });
  std::vector<std::thread> helpers;
  for (size_t i = 1; i < std::min(count, kFlushThreads); ++i) helpers.emplace_back(flushSome);
  flushSome();
  for (std::thread& helper : helpers) helper.join();
}

bool FileVerifier::Stopping() {
  std::lock_guard<std::mutex> guard(mutex_);
  return stopping_;
}

FileVerifier::Result FileVerifier::Verify(const Job& job) {
  const auto ahead = hashes_.find(job.file);
  std::string actual = ahead != hashes_.end() ? ahead->second.Finish(job.file) : FileHash().Finish(job.file);
  if (ahead != hashes_.end()) hashes_.erase(ahead);
  const bool matches = !actual.empty() && actual == job.md5;
  return {.ticket = job.ticket, .matches = matches, .actual = std::move(actual)};
}

}  // namespace zrn
