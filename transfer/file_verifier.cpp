/*
 * Flushes and MD5-checks downloaded files on one thread started by the first Submit. Submit queues
 * jobs under mutex_ and wakes Run, which moves the whole queue into a batch and hands it to Work
 * without the lock. Work starts writeback of each file to verify, flushes them all with one
 * file-system sync or the ParallelFlusher, then runs the jobs in order. Partial hashes from
 * hash-ahead jobs wait in hashes_ until Verify finishes them or a forget job drops them. Results
 * gather in results_ until TakeResults swaps them out, and wake_ announces each finished batch.
 */
#include "transfer/file_verifier.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <iterator>
#include <utility>

#include "platform/unique_fd.h"

namespace zrn {

namespace {

constexpr size_t kFlushThreads = 8;  // flushes waiting on the disk at once
// From this many files a batch needs more than one round of parallel
// flushes, each waiting for its own journal commit: one flush of the file
// system does it at once.
constexpr size_t kFileSystemFlushBatch = kFlushThreads;

}  // namespace

FileVerifier::FileVerifier(std::function<int(int)> flush, std::function<void()> wake, BackgroundThreads* background,
                           std::function<int(int)> syncFileSystem)
    : flusher_(std::move(flush), kFlushThreads, background),
      wake_(std::move(wake)),
      background_(background),
      syncFileSystem_(std::move(syncFileSystem)) {}

// Jobs still queued are dropped: Run returns at its next wake without taking them, and Work stops
// between jobs once it sees stopping_.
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
  // The job is queued before the thread starts, so the wait predicate of a new thread is already
  // true.
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  wakeUp_.notify_one();
}

std::vector<FileVerifier::Result> FileVerifier::TakeResults() {
  std::lock_guard<std::mutex> guard(mutex_);
  return std::exchange(results_, {});
}

void FileVerifier::Run() {
  const BackgroundThreads::Membership member(background_);
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wakeUp_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    std::vector<Job> batch(std::make_move_iterator(jobs_.begin()), std::make_move_iterator(jobs_.end()));
    jobs_.clear();
    // Work runs unlocked, so Submit and TakeResults are not held up by flushing and hashing.
    lock.unlock();
    std::vector<Result> done = Work(batch);
    lock.lock();
    results_.insert(results_.end(), std::make_move_iterator(done.begin()), std::make_move_iterator(done.end()));
    // wake_ is called without the mutex, so it may call TakeResults.
    lock.unlock();
    wake_();
    lock.lock();
  }
}

std::vector<FileVerifier::Result> FileVerifier::Work(std::vector<Job>& batch) {
  std::vector<platform::UniqueFd> files;
  for (const Job& job : batch) {
    // Only verify jobs open their file; the others get a descriptor of -1, which the flushers and
    // the file-system check skip.
    files.emplace_back(job.kind == Job::Kind::kVerify ? ::open(job.file.c_str(), O_RDONLY | O_CLOEXEC) : -1);
    // Writeback of every file to verify starts before the first flush waits.
    if (files.back().valid()) ::sync_file_range(files.back().get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  if (!FlushFileSystemOnce(files)) flusher_.FlushAll(files);
  std::vector<Result> done;
  for (Job& job : batch) {
    if (Stopping()) break;  // shutting down: nobody waits for the rest
    switch (job.kind) {
      case Job::Kind::kVerify:
        done.push_back(Verify(job));
        break;
      case Job::Kind::kHashAhead:
        if (job.digest) hashes_.insert_or_assign(job.file, std::move(*job.digest));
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

bool FileVerifier::FlushFileSystemOnce(const std::vector<platform::UniqueFd>& files) {
  if (!syncFileSystem_) return false;
  const platform::UniqueFd* first = nullptr;
  dev_t device = 0;
  size_t count = 0;
  for (const platform::UniqueFd& file : files) {
    if (!file.valid()) continue;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return false;
    if (first == nullptr) {
      first = &file;
      device = info.st_dev;
    } else if (info.st_dev != device) {
      return false;
    }
    ++count;
  }
  // count is tested first, so first is never dereferenced when no file was valid. Example: eight
  // files on one device make a single syncFileSystem_ call, while seven files, or eight split over
  // two devices, go to the parallel flushers.
  return count >= kFileSystemFlushBatch && syncFileSystem_(first->get()) == 0;
}

bool FileVerifier::Stopping() {
  std::lock_guard<std::mutex> guard(mutex_);
  return stopping_;
}

FileVerifier::Result FileVerifier::Verify(Job& job) {
  if (job.digest) hashes_.insert_or_assign(job.file, std::move(*job.digest));
  const auto ahead = hashes_.find(job.file);
  // Without a stored hash, a fresh FileHash reads the whole file. The entry is then erased, so a
  // later download of the same name starts over.
  std::string actual = ahead != hashes_.end() ? ahead->second.Finish(job.file) : FileHash().Finish(job.file);
  if (ahead != hashes_.end()) hashes_.erase(ahead);
  // An unreadable file gives an empty digest, which never matches, not even an empty expected md5.
  // The comparison is exact string equality, so letter case must agree.
  const bool matches = !actual.empty() && actual == job.md5;
  return {.ticket = job.ticket, .matches = matches, .actual = std::move(actual)};
}

}  // namespace zrn
