#include "transfer/file_verifier.h"

#include <fcntl.h>

#include <iterator>
#include <utility>

#include "patch/md5.h"
#include "platform/unique_fd.h"

namespace zrn {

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
    std::vector<Result> done = Verify(batch);
    lock.lock();
    results_.insert(results_.end(), std::make_move_iterator(done.begin()), std::make_move_iterator(done.end()));
    lock.unlock();
    wake_();
    lock.lock();
  }
}

std::vector<FileVerifier::Result> FileVerifier::Verify(const std::vector<Job>& batch) const {
  std::vector<platform::UniqueFd> files;
  for (const Job& job : batch) {
    files.emplace_back(::open(job.file.c_str(), O_RDONLY | O_CLOEXEC));
    // Writeback of the whole batch starts before the first flush waits, so
    // one disk commit can cover several files.
    if (files.back().valid()) ::sync_file_range(files.back().get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  std::vector<Result> done;
  for (size_t i = 0; i < batch.size(); ++i) {
    Result result{.ticket = batch[i].ticket, .matches = false, .actual = {}};
    // As for every flush of a completed range, a failure does not fail the
    // file: its content is checked next, and no resume file names it.
    if (files[i].valid()) static_cast<void>(flush_(files[i].get()));
    result.matches = FileMd5Equals(batch[i].file, batch[i].md5, &result.actual);
    done.push_back(std::move(result));
  }
  return done;
}

}  // namespace zrn
