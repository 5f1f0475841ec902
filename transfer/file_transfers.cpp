#include "transfer/file_transfers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "files/confined_folder.h"
#include "files/md5.h"
#include "files/path_util.h"
#include "kit/base/thread_check.h"
#include "platform/descriptor_io.h"
#include "transfer/name_address.h"
#include "transfer/resume_file.h"
#include "transfer/tick_interval.h"
#include "transfer/transfer_names.h"

namespace zrn {

using namespace transfer;

namespace {

int64_t BytesLeft(const std::vector<Segment>& ranges) {
  int64_t left = 0;
  for (const Segment& segment : ranges) left += segment.end - segment.begin + 1;
  return left;
}

uint32_t SteadyTick() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint32_t>(ms.count() % kTickModulus);
}

// The target's own folder is the caller's (the launcher's update or
// pre-download folder): made by path when missing.
void EnsureTargetFolder(const DownloadTarget& target) {
  if (!IsDirectory(target.folder)) CreateFolders(target.folder);
}

// Opens (creating) the target's file from its folder's descriptor, with
// the folders on the way; -1 with errno.
int OpenTarget(const DownloadTarget& target, int flags) {
  EnsureTargetFolder(target);
  const ConfinedFolder folder(target.folder);
  if (!folder.CreateFoldersFor(target.name)) return -1;
  return folder.Open(target.name, flags | O_CREAT | O_NOFOLLOW, 0644);
}

bool IsFileOfSize(const std::string& path, int64_t size) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == size;
}

// pwrite reports a bad position through these; everything else is the write.
bool IsPositionError(int error) { return error == EINVAL || error == ESPIPE || error == EOVERFLOW; }

std::string RangeText(int64_t begin, int64_t end) {
  return std::to_string(begin) + "-" + std::to_string(end);
}

}  // namespace

FileTransfers::FileTransfers(const std::atomic<bool>& running, TransferStats& stats, const TlsOptions& tls,
                             const TraceLog& trace)
    : running_(running), stats_(stats), tls_(tls), trace_(trace) {}

FileTransfers::~FileTransfers() { Close(); }

void FileTransfers::Open(const DownloaderConfig& config) {
  settings_ = config.settings;
  tickSource_ = config.tickSource;
  flushData_ = config.flushData ? config.flushData : [](int fd) { return ::fdatasync(fd); };
  multi_.reset(curl_multi_init());
  // A verified file ends the pump's network wait, so its requester hears of it at once.
  verifier_ = std::make_unique<FileVerifier>(
      flushData_, [multi = multi_.get()] { curl_multi_wakeup(multi); }, &background_,
      config.syncFileSystem ? config.syncFileSystem : [](int fd) { return ::syncfs(fd); });
  saver_ = std::make_unique<ProgressSaver>(flushData_, &background_);
  workerMembership_.emplace(&background_);
  yield_ = std::make_unique<GameYield>(background_, config.gameRunning);
  paused_ = false;
  mode_ = kModeUpdate;
  now_ = 0;
  SetSpeedCap(SpeedCap());
  pool_.Fill();
}

void FileTransfers::Close() {
  // The settings of the last Open may be gone already (the engine outlives
  // the launcher context); closed, the engine asks them nothing.
  settings_ = nullptr;
  verifier_.reset();
  CancelAll(kModeUpdate);
  saver_.reset();
  pool_.Clear();
  multi_.reset();  // closes the pooled connections
}

void FileTransfers::Shutdown() {
  paused_ = true;
  Close();
  yield_.reset();
  workerMembership_.reset();
}

bool FileTransfers::IsBusy() const { return !waiting_.empty() || !working_.empty() || !verifying_.empty(); }

size_t FileTransfers::workingCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return working_.size();
}

uint32_t FileTransfers::Tick() const { return tickSource_ ? tickSource_() % kTickModulus : SteadyTick(); }

// ---------------------------------------------------------------- speed caps

int64_t FileTransfers::SpeedCap() const {
  if (settings_ == nullptr) return 0;
  const SpeedLimit limit = settings_->SpeedLimitFor(mode_);
  return limit.enabled && limit.kilobytesPerSecond > 0 ? int64_t{limit.kilobytesPerSecond} * kBytesPerKilobyte : 0;
}

// A capped range may need longer than the plain 240 s to arrive; the time-out
// grows by the time the rest needs at its share of the cap (the running
// ranges share it) so a low cap cannot make every large range fail, and by
// the time the transfer has already run.
long FileTransfers::FileTimeout(const TransferTask& task) const {
  long timeout = kFileTimeout;
  const int64_t share = limiter_.rate() / static_cast<int64_t>(kMaxWorking);
  if (share > 0) timeout += static_cast<long>((task.segmentEnd - task.nextPosition + 1) / share);
  if (task.easy != nullptr) {
    curl_off_t elapsedMicros = 0;
    if (curl_easy_getinfo(task.easy, CURLINFO_TOTAL_TIME_T, &elapsedMicros) == CURLE_OK) {
      timeout += static_cast<long>(elapsedMicros / 1000000);
    }
  }
  return timeout;
}

// ---------------------------------------------------------------- pump

void FileTransfers::Pump() {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  now_ = Tick();
  ApplyPendingSpeedCap();
  if (!running_) return;
  YieldToGame();
  FinishVerified();
  if (waiting_.empty() && working_.empty()) return;
  // While transfers run, the pump waits on their sockets for the whole budget
  // instead of returning to the tick's pause: data that arrives during a
  // pause waits in the socket buffers and the server stalls when they fill.
  // Each wait stays within the poll bound, and the tick's other work runs at
  // least once per budget.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(kPumpBudgetUs);
  int timeoutMs = kPollTimeoutMs;
  while (running_) {
    WaitForNetwork(timeoutMs);
    now_ = Tick();
    ContinueHeld();
    Perform();
    FinishVerified();
    HandleDoneMessages();
    if (StartWaitingTasks() > 0) Perform();  // their requests go out now, not a tick later
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero() || working_.empty() || paused_ || HeldForGame()) return;
    timeoutMs = static_cast<int>(std::min<int64_t>(
        kPollTimeoutMs, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
  }
}

void FileTransfers::WaitForNetwork(int timeoutMs) {
  if (working_.empty()) return;
  // Held transfers are not polled: the wait ends when the budget has refilled.
  const bool held = std::any_of(working_.begin(), working_.end(), [](const TaskPtr& task) { return task->held; });
  if (held && !paused_) {
    const int64_t refillMs = (limiter_.MicrosUntilBudget() + 999) / 1000;
    timeoutMs = static_cast<int>(std::min<int64_t>(timeoutMs, refillMs));
  }
  curl_multi_poll(multi_.get(), nullptr, 0, timeoutMs, nullptr);
}

void FileTransfers::Perform() {
  int stillRunning = 0;
  while (curl_multi_perform(multi_.get(), &stillRunning) == CURLM_CALL_MULTI_PERFORM && running_) {
  }
}

void FileTransfers::HandleDoneMessages() {
  int left = 0;
  while (running_) {
    CURLMsg* message = curl_multi_info_read(multi_.get(), &left);
    if (message == nullptr) break;
    if (message->msg != CURLMSG_DONE) continue;
    // Copy before the handle leaves the multi handle: that frees the message.
    CURL* easy = message->easy_handle;
    const CURLcode result = message->data.result;
    HandleDone(easy, result);
  }
}

size_t FileTransfers::StartWaitingTasks() {
  size_t started = 0;
  // Files waiting for their check hold their data in the page cache; a slow
  // disk must not let them pile up without bound.
  while (running_ && !paused_ && !HeldForGame() && !waiting_.empty() && working_.size() < kMaxWorking &&
         verifying_.size() < kMaxVerifying) {
    TaskPtr task = std::move(waiting_.front());
    waiting_.pop_front();
    TransferOutcome outcome = Start(*task);
    if (outcome.ok()) {
      std::lock_guard<std::mutex> guard(lock_);
      task->working = true;
      working_.push_back(std::move(task));
      ++started;
      continue;
    }
    if (task->mirror.CountFailure()) {
      waiting_.push_back(std::move(task));
      continue;
    }
    Finish(std::move(task), outcome, running_);
  }
  return started;
}

void FileTransfers::YieldToGame() {
  if (!yield_) return;
  yield_->Update(now_, settings_ != nullptr ? settings_->DownloadWhilePlaying() : kDefaultPlayingMode);
  if (yield_->holding() && !working_.empty()) SendWorkingBack();
}

// A paused transfer would still run out its time-out during a long game:
// the ranges stop instead, and start again from their next byte afterwards.
void FileTransfers::SendWorkingBack() {
  std::vector<TaskPtr> working;
  {
    std::lock_guard<std::mutex> guard(lock_);
    working.swap(working_);
  }
  for (auto task = working.rbegin(); task != working.rend(); ++task) {
    (*task)->working = false;
    Detach(**task);
    waiting_.push_front(std::move(*task));
  }
}

void FileTransfers::ApplyPendingSpeedCap() {
  if (!speedCapChanged_.exchange(false)) return;
  SetSpeedCap(SpeedCap());
  for (const TaskPtr& task : working_) curl_easy_setopt(task->easy, CURLOPT_TIMEOUT, FileTimeout(*task));
  stats_.DropSamples();
}

// While capped, every transfer has a connection of its own. libcurl grants
// an HTTP/2 stream a 32 MiB window up front, and pausing the stream takes
// none of it back: a held stream's bytes keep coming whenever its
// connection is read for another stream, and wait in memory. Alone on its
// connection, a held transfer leaves its socket unread, and the server waits.
void FileTransfers::SetSpeedCap(int64_t cap) {
  const bool wasCapped = limiter_.capped();
  limiter_.SetRate(cap);
  if (!multi_) return;
  curl_multi_setopt(multi_.get(), CURLMOPT_PIPELINING, limiter_.capped() ? CURLPIPE_NOTHING : CURLPIPE_MULTIPLEX);
  // Transfers that share a connection from before start again on their
  // own, from their next byte.
  if (limiter_.capped() && !wasCapped && !working_.empty()) SendWorkingBack();
}

bool FileTransfers::Admit(TransferTask& task, size_t bytes) {
  if (task.held) return false;  // more of a read that arrived before the hold
  const bool paid = limiter_.Take(static_cast<int64_t>(bytes));
  if (paid && limiter_.HasBudget()) return true;
  // The budget is spent: nothing more until it refills. Paused through the
  // handle, the transfer's socket is no longer read.
  task.held = true;
  curl_easy_pause(task.easy, CURLPAUSE_RECV);
  return paid;
}

void FileTransfers::ContinueHeld() {
  if (paused_ || working_.empty()) return;
  const size_t count = working_.size();
  for (size_t i = 0; i < count && limiter_.HasBudget(); ++i) {
    TransferTask& task = *working_[(nextToContinue_ + i) % count];
    if (!task.held) continue;
    task.held = false;
    nextToContinue_ = (nextToContinue_ + i + 1) % count;
    // libcurl hands over what it kept at once, which may hold the task again.
    curl_easy_pause(task.easy, CURLPAUSE_CONT);
  }
}

// ---------------------------------------------------------------- tasks

TransferOutcome FileTransfers::Start(TransferTask& task) {
  try {
    task.errorText[0] = '\0';
    Detach(task);
    const int fd = OpenTarget(task.target, O_RDWR);
    if (fd < 0) return TransferOutcome::OpenFailed(task.file, errno);
    task.fd.Reset(fd);
    PrepareDigest(task);
    return AttachTask(task);
  } catch (const std::exception& error) {
    Detach(task);
    WriteTrace(std::string(kMsgStartFailed) + ":" + task.path + ":" + error.what());
    return TransferOutcome::Of(TransferOutcome::Category::kStart, error.what());
  }
}

TransferOutcome FileTransfers::AttachTask(TransferTask& task) {
  if (!task.mirror.HasMirror()) {
    return TransferOutcome::Of(TransferOutcome::Category::kStart, "no mirror " + std::to_string(task.mirror.index()));
  }
  CURL* easy = pool_.Take();
  if (easy == nullptr) return TransferOutcome::Of(TransferOutcome::Category::kStart, kMsgStartFailed);
  std::string address = NameAddress(task.mirror.Current(), task.path);
  if (settings_ != nullptr && settings_->UseWebExtraParam()) address += "?t=" + std::to_string(now_);
  const std::string range = RangeText(task.nextPosition, task.segmentEnd);
  task.body = TransferTask::Body::kUnknown;
  task.held = false;
  task.skipBytes = 0;
  // The flush clock runs from the range's start: time spent in the queue
  // must not make its first chunk flush at once.
  task.lastFlush = now_;
  task.writebackFrom = task.nextPosition;
  curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &task);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &task);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
  // Under the cap one read stays small, so no single read overshoots it.
  const int64_t cappedBuffer = limiter_.ReceiveBufferSize();
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, cappedBuffer > 0 ? static_cast<long>(cappedBuffer) : kBufferSize);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, FileTimeout(task));
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, task.errorText);
  if (curl_multi_add_handle(multi_.get(), easy) != CURLM_OK) {
    pool_.Return(easy);
    return TransferOutcome::Of(TransferOutcome::Category::kStart, kMsgStartFailed);
  }
  task.easy = easy;
  return TransferOutcome::Ok();
}

void FileTransfers::Detach(TransferTask& task) {
  task.fd.Reset();
  if (task.easy == nullptr) return;
  curl_multi_remove_handle(multi_.get(), task.easy);
  curl_easy_setopt(task.easy, CURLOPT_ERRORBUFFER, nullptr);
  pool_.Return(task.easy);
  task.easy = nullptr;
  task.held = false;
}

void FileTransfers::Finish(TaskPtr task, const TransferOutcome& outcome, bool notify) {
  Detach(*task);
  const bool fileDone = outcome.ok();
  // Once told, the requester may move or remove the file: no save of its
  // progress may land after that.
  if (fileDone || notify) WithdrawSaves(task->file);
  // The resume file goes before the requester hears of it, so a request of
  // the same file from inside the callback starts clean.
  if (fileDone) ResumeFile::Remove(task->target);
  if (notify && task->onDone) task->onDone(task->id, outcome.FileCode(), task->path, outcome.FileMessage());
}

void FileTransfers::RetryOrFail(TaskPtr task, const TransferOutcome& outcome, bool traceFailure) {
  if (task->mirror.CountFailure()) {
    waiting_.push_back(std::move(task));
    return;
  }
  if (traceFailure) WriteTrace(task->path + ":" + outcome.FileMessage());
  Finish(std::move(task), outcome, running_);
}

FileTransfers::TaskPtr FileTransfers::TakeWorking(CURL* easy) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = std::find_if(working_.begin(), working_.end(), [easy](const TaskPtr& task) { return task->easy == easy; });
  if (found == working_.end()) return nullptr;
  TaskPtr task = std::move(*found);
  working_.erase(found);
  task->working = false;
  return task;
}

void FileTransfers::HandleDone(CURL* easy, CURLcode result) {
  TaskPtr task = TakeWorking(easy);
  if (!task) {
    WriteTrace("handle task but not found:" + std::to_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(easy))));
    return;
  }
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  Detach(*task);
  FinishTransfer(std::move(task), result, status);
}

void FileTransfers::FinishTransfer(TaskPtr task, CURLcode result, long status) {
  const bool complete = task->nextPosition > task->segmentEnd;
  const bool failed = result != CURLE_OK || (status != 200 && status != 206);
  if (failed && !complete) {
    const TransferOutcome outcome = TransferOutcome::Transfer(result, status, task->errorText);
    RetryOrFail(std::move(task), outcome, true);
    return;
  }
  switch (CheckSegment(*task)) {
    case SegmentCheck::kShort: {
      const TransferOutcome outcome =
          TransferOutcome::Of(TransferOutcome::Category::kShort, RangeText(task->nextPosition, task->segmentEnd));
      RetryOrFail(std::move(task), outcome, false);
      return;
    }
    case SegmentCheck::kPending:
      HashAhead(*task);
      Release(std::move(task));
      return;
    case SegmentCheck::kComplete:
      Finish(std::move(task), TransferOutcome::Ok(), running_);
      return;
    case SegmentCheck::kVerify:
      Verify(std::move(task));
      return;
  }
}

// ---------------------------------------------------------------- pause, cancel, speed

void FileTransfers::TogglePause() {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  if (paused_) {
    Resume();
    return;
  }
  paused_ = true;
  for (const TaskPtr& task : working_) curl_easy_pause(task->easy, CURLPAUSE_ALL);
  stats_.ReportPause();
}

void FileTransfers::Resume() {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  paused_ = false;
  for (const TaskPtr& task : working_) {
    // Paused time counts against the transfer's time-out; give it back.
    curl_easy_setopt(task->easy, CURLOPT_TIMEOUT, FileTimeout(*task));
    // A transfer the cap held goes on too; the cap holds it again if need be.
    task->held = false;
    curl_easy_pause(task->easy, CURLPAUSE_CONT);
  }
  stats_.ReportContinue();
}

void FileTransfers::CancelAll(int32_t mode) {
  std::vector<TaskPtr> working;
  {
    std::lock_guard<std::mutex> guard(lock_);
    working.swap(working_);
  }
  for (TaskPtr& task : working) {
    task->working = false;
    Release(std::move(task));
  }
  std::deque<TaskPtr> waiting;
  waiting.swap(waiting_);
  for (TaskPtr& task : waiting) Release(std::move(task));
  // Their verifications may still answer; unknown tickets are ignored.
  for (auto& [ticket, task] : verifying_) Release(std::move(task));
  verifying_.clear();
  for (const auto& [file, list] : segments_) ForgetHash(file);
  segments_.clear();
  // The caller may clean up the files of what it cancelled.
  if (saver_) saver_->SettleAll();
  // The next transfers run: the pause controls must stop saying "continue"
  // (a pause during the patch-list request ended here unseen).
  if (paused_.exchange(false) && running_) stats_.NotifyPaused(false);
  stats_.Reset();
  mode_ = mode;
  SetSpeedCap(SpeedCap());
}

void FileTransfers::ApplySpeedLimit(int32_t mode) {
  if (mode == mode_) speedCapChanged_ = true;
}

// ---------------------------------------------------------------- files

void FileTransfers::DownloadFile(const MirrorCursor& mirror, const std::string& path, const DownloadTarget& target,
                                  const std::string& md5, int64_t size, DoneCallback onDone, SpeedCallback onSpeed,
                                  int32_t id) {
  using Category = TransferOutcome::Category;
  auto answer = [&](const TransferOutcome& outcome) {
    if (onDone) onDone(id, outcome.FileCode(), path, outcome.FileMessage());
  };
  if (mirror.Empty()) return answer(TransferOutcome::Of(Category::kNoMirror));
  const std::string file = target.Path();
  // The name must stay below its folder: no "..", no absolute path.
  if (!IsConfinedRelativePath(target.name)) return answer(TransferOutcome::Of(Category::kRefused, file));
  if (size <= 0) {
    if (size < 0 || !CompleteEmptyFile(target)) {
      return answer(TransferOutcome::OpenFailed(file, size < 0 ? EINVAL : errno));
    }
    // An empty entry is an empty file, held to its MD5 like any other.
    if (!md5.empty() && md5 != Md5Hex("")) return answer(TransferOutcome::Of(Category::kVerify));
    return answer(TransferOutcome::Ok());
  }
  WithdrawSaves(file);
  if (segments_.erase(file) > 0) ForgetHash(file);
  EnsureTargetFolder(target);
  auto queue = [&](const Segment& segment) {
    QueueTask(mirror, path, target, md5, size, onDone, onSpeed, id, segment);
  };
  auto check = [&](int64_t present) {
    CheckWhole(MakeTask(mirror, path, target, md5, size, onDone, onSpeed, id), present);
  };
  if (md5.empty()) {
    // Nothing could tell a stale tail from the new bytes: what lay there goes.
    ResumeFile::Discard(target);
    return queue({0, 0, size - 1});
  }

  if (auto pending = ResumeFile::Load(target, md5)) {
    // A file whose last range arrived but whose check was cut short (a cancel
    // or a crash before the verifier answered) may be whole on disk although
    // its resume file still lists ranges: the verifier decides, off this thread.
    const int64_t present = size - BytesLeft(*pending);
    AddDownloaded(present);
    if (IsFileOfSize(file, size)) return check(present);
    for (const Segment& segment : *pending) queue(segment);
    return;
  }
  // So may a file without a resume file (checked before a stop, not yet taken
  // by its requester): hashing it here would hold the network loop for
  // seconds per GiB. A file of another size cannot be it, and goes: its
  // tail would outlive the new bytes.
  if (IsFileOfSize(file, size)) return check(0);
  ResumeFile::Discard(target);
  const std::vector<Segment> plan = PlanSegments(size, kSegmentLength);
  if (!ResumeFile::SavePlan(target, md5, plan)) {
    return answer(TransferOutcome::OpenFailed(target.Path() + kResumeSuffix, errno));
  }
  for (const Segment& segment : plan) queue(segment);
}

FileTransfers::TaskPtr FileTransfers::MakeTask(const MirrorCursor& mirror, const std::string& path, const DownloadTarget& target,
                                         const std::string& md5, int64_t size, const DoneCallback& onDone,
                                         const SpeedCallback& onSpeed, int32_t id) {
  auto task = std::make_unique<TransferTask>();
  task->owner = this;
  task->mirror = mirror;
  task->path = path;
  task->target = target;
  task->file = target.Path();
  task->md5 = md5;
  task->id = id;
  task->fileSize = size;
  task->onDone = onDone;
  task->onSpeed = onSpeed;
  return task;
}

void FileTransfers::QueueTask(const MirrorCursor& mirror, const std::string& path, const DownloadTarget& target,
                           const std::string& md5, int64_t size, const DoneCallback& onDone,
                           const SpeedCallback& onSpeed, int32_t id, const Segment& segment) {
  TaskPtr task = MakeTask(mirror, path, target, md5, size, onDone, onSpeed, id);
  task->segmentIndex = segment.index;
  task->nextPosition = segment.begin;
  task->segmentEnd = segment.end;
  segments_[task->file].push_back(segment);
  waiting_.push_back(std::move(task));
}

bool FileTransfers::CompleteEmptyFile(const DownloadTarget& target) {
  const platform::UniqueFd file(OpenTarget(target, O_WRONLY | O_TRUNC));
  return file.valid();
}

FileTransfers::SegmentCheck FileTransfers::CheckSegment(TransferTask& task) {
  if (task.nextPosition <= task.segmentEnd) {
    WriteTrace(task.path + ":" + std::to_string(task.nextPosition) + "<=" + std::to_string(task.segmentEnd));
    return SegmentCheck::kShort;
  }
  RemoveSegment(task.file, task.segmentIndex);
  const auto list = segments_.find(task.file);
  if (list != segments_.end() && !list->second.empty()) return SegmentCheck::kPending;
  return task.md5.empty() ? SegmentCheck::kComplete : SegmentCheck::kVerify;
}

void FileTransfers::Verify(TaskPtr task) {
  const uint64_t ticket = ++nextTicket_;
  verifier_->Submit({.kind = FileVerifier::Job::Kind::kVerify, .ticket = ticket, .file = task->file,
                     .md5 = task->md5, .end = 0, .digest = std::move(task->digest)});
  verifying_.emplace(ticket, std::move(task));
}

void FileTransfers::HashAhead(TransferTask& task) {
  const auto list = segments_.find(task.file);
  if (task.md5.empty() || list == segments_.end() || list->second.empty()) return;
  int32_t firstOpen = list->second.front().index;
  for (const Segment& segment : list->second) firstOpen = std::min(firstOpen, segment.index);
  const int64_t end = static_cast<int64_t>(firstOpen) * kSegmentLength;
  if (end <= 0) return;
  verifier_->Submit({.kind = FileVerifier::Job::Kind::kHashAhead, .ticket = 0, .file = task.file, .md5 = {},
                     .end = end, .digest = std::move(task.digest)});
}

void FileTransfers::ForgetHash(const std::string& file) {
  if (verifier_) {
    verifier_->Submit(
        {.kind = FileVerifier::Job::Kind::kForget, .ticket = 0, .file = file, .md5 = {}, .end = 0, .digest = {}});
  }
}

void FileTransfers::FinishVerified() {
  if (!verifier_) return;
  for (FileVerifier::Result& result : verifier_->TakeResults()) {
    const auto found = verifying_.find(result.ticket);
    if (found == verifying_.end()) continue;  // cancelled meanwhile
    TaskPtr task = std::move(found->second);
    verifying_.erase(found);
    if (result.matches) {
      if (task->resumedBytes >= 0) AddDownloaded(task->fileSize - task->resumedBytes);
      Finish(std::move(task), TransferOutcome::Ok(), running_);
      continue;
    }
    if (task->resumedBytes >= 0) {
      ResumeRanges(std::move(task));
      continue;
    }
    WriteTrace(task->path + ":" + task->md5 + "!=" + result.actual);
    RestartFile(std::move(task));
  }
}

void FileTransfers::CheckWhole(TaskPtr check, int64_t present) {
  check->resumedBytes = present;
  Verify(std::move(check));
}

void FileTransfers::ResumeRanges(TaskPtr check) {
  // Not whole after all: the ranges its resume file lists come next.
  ForgetHash(check->file);
  const auto pending = ResumeFile::Load(check->target, check->md5);
  if (!pending) {
    // Nothing says which of its bytes are good: it starts over.
    ResumeFile::Discard(check->target);
    AddDownloaded(-check->resumedBytes);
    DownloadFile(check->mirror, check->path, check->target, check->md5, check->fileSize, check->onDone,
                     check->onSpeed, check->id);
  } else {
    for (const Segment& segment : *pending) {
      QueueTask(check->mirror, check->path, check->target, check->md5, check->fileSize, check->onDone, check->onSpeed,
                check->id, segment);
    }
  }
  Release(std::move(check));
}

void FileTransfers::RestartFile(TaskPtr task) {
  if (!task->mirror.CountFailure()) {
    Finish(std::move(task), TransferOutcome::Of(TransferOutcome::Category::kVerify), running_);
    return;
  }
  WithdrawSaves(task->file);
  ResumeFile::Discard(task->target);
  DownloadFile(task->mirror, task->path, task->target, task->md5, task->fileSize, task->onDone, task->onSpeed,
                   task->id);
  AddDownloaded(-task->fileSize);
  Release(std::move(task));
}

void FileTransfers::RemoveSegment(const std::string& file, int32_t index) {
  const auto list = segments_.find(file);
  if (list == segments_.end()) return;
  std::erase_if(list->second, [index](const Segment& segment) { return segment.index == index; });
}

void FileTransfers::SaveSegmentProgress(const TransferTask& task) {
  ProgressSaver::Job job{.target = task.target, .md5 = task.md5,
                         .data = platform::UniqueFd(::fcntl(task.fd.get(), F_DUPFD_CLOEXEC, 0)), .segments = {}};
  if (!job.data.valid()) return;
  const auto list = segments_.find(task.file);
  if (task.md5.empty() || list == segments_.end()) {
    job.md5.clear();  // the data is flushed all the same; there is no resume file to write
    saver_->Submit(std::move(job));
    return;
  }
  auto record = [&list](const TransferTask& range) {
    for (Segment& segment : list->second) {
      if (segment.index != range.segmentIndex) continue;
      segment.begin = range.nextPosition;
      segment.end = range.segmentEnd;
    }
  };
  record(task);
  // The saver's flush makes every range of the file durable, not only this
  // one: their progress goes into the same save and their flush clocks start
  // over, so a large file with five running ranges is flushed and saved
  // about once a second rather than five times. A range that has
  // ended is left to its own end: saved here, it could make the resume file
  // say every range is done.
  for (const TaskPtr& other : working_) {
    if (other.get() == &task || other->nextPosition > other->segmentEnd || !SameFile(*other, task)) continue;
    record(*other);
    other->lastFlush = now_;
  }
  job.segments = list->second;
  saver_->Submit(std::move(job));
}

void FileTransfers::WithdrawSaves(const std::string& file) {
  if (saver_) saver_->Withdraw(file);
}

bool FileTransfers::SameFile(const TransferTask& one, const TransferTask& other) {
  if (one.file != other.file || !one.fd.valid() || !other.fd.valid()) return false;
  // A file replaced meanwhile (restarted after a wrong MD5) is another file.
  struct stat first {};
  struct stat second {};
  return ::fstat(one.fd.get(), &first) == 0 && ::fstat(other.fd.get(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// ---------------------------------------------------------------- receiving

size_t FileTransfers::OnReceive(char* data, size_t size, size_t count, void* task) {
  auto* receiving = static_cast<TransferTask*>(task);
  if (receiving == nullptr || !receiving->owner->running_) return 0;
  // Every byte off the network pays, the body's or an error page's alike.
  if (receiving->working && !receiving->owner->Admit(*receiving, size * count)) return CURL_WRITEFUNC_PAUSE;
  return receiving->owner->Receive(*receiving, data, size * count);
}

// The answer's status decides, at its first chunk, what its body is: a 206 is
// our range; a 200 is the whole file, so the bytes before our range are
// dropped; anything else (an error page) is not file content at all.
void FileTransfers::DecideBody(TransferTask& task) {
  long status = 0;
  curl_easy_getinfo(task.easy, CURLINFO_RESPONSE_CODE, &status);
  if (status == 206) {
    task.body = TransferTask::Body::kWrite;
  } else if (status == 200) {
    task.body = TransferTask::Body::kWrite;
    task.skipBytes = task.nextPosition;
  } else {
    task.body = TransferTask::Body::kDiscard;
  }
}

size_t FileTransfers::Receive(TransferTask& task, const char* data, size_t delivered) {
  if (!task.working) {
    WriteTrace("non work task:" + std::to_string(task.fd.get()) + ":begin:" + std::to_string(task.nextPosition) +
               ":end:" + std::to_string(task.segmentEnd));
    return 0;
  }
  if (task.body == TransferTask::Body::kUnknown) DecideBody(task);
  if (task.body == TransferTask::Body::kDiscard) return delivered;
  const size_t skipped = static_cast<size_t>(std::min<int64_t>(task.skipBytes, static_cast<int64_t>(delivered)));
  task.skipBytes -= static_cast<int64_t>(skipped);
  if (skipped == delivered) return delivered;
  // Never past the range's end: the surplus makes libcurl stop the transfer,
  // which then finds the range complete.
  const int64_t n = std::min<int64_t>(static_cast<int64_t>(delivered - skipped), task.segmentEnd - task.nextPosition + 1);
  if (n <= 0) return 0;
  if (!platform::WriteAt(task.fd.get(), data + skipped, static_cast<size_t>(n), task.nextPosition)) {
    const int error = errno;
    WriteTrace(std::string(IsPositionError(error) ? "recv seek failed:" : "recv write failed:") + task.path + ":" +
               std::to_string(n) + ":begin:" + std::to_string(task.nextPosition) + ":end:" +
               std::to_string(task.segmentEnd) + ":errno:" + std::to_string(error));
    // Stop here: the retry asks for the range from the first byte not on disk.
    return 0;
  }
  DigestWritten(task, data + skipped, n, task.nextPosition);
  task.nextPosition += n;
  AddDownloaded(n);
  StartWriteback(task);
  FlushProgress(task);
  return skipped + static_cast<size_t>(n);
}

void FileTransfers::PrepareDigest(TransferTask& task) {
  if (task.md5.empty() || task.segmentIndex != 0) return;
  if (!task.digest) task.digest = std::make_unique<FileHash>();
  // What is on disk before the range's next byte (a resumed file, or a
  // retry after the digest was dropped) is read back once.
  if (task.digest->hashed() > task.nextPosition || !task.digest->HashUpTo(task.file, task.nextPosition)) {
    task.digest.reset();  // the check then reads the whole file
  }
}

void FileTransfers::DigestWritten(TransferTask& task, const char* data, int64_t n, int64_t at) {
  if (!task.digest) return;
  if (task.digest->hashed() != at || !task.digest->Add(data, static_cast<size_t>(n))) task.digest.reset();
}

// Starts the disk writes of what arrived without waiting for them, a few MiB
// at a time, so the once-a-second flush finds little left to write and holds
// up the transfers for less.
void FileTransfers::StartWriteback(TransferTask& task) {
  if (task.nextPosition - task.writebackFrom < kWritebackStep) return;
  (void)::sync_file_range(task.fd.get(), task.writebackFrom, task.nextPosition - task.writebackFrom,
                          SYNC_FILE_RANGE_WRITE);
  task.writebackFrom = task.nextPosition;
}

void FileTransfers::FlushProgress(TransferTask& task) {
  const bool ended = task.nextPosition > task.segmentEnd;
  if (!ended && !ElapsedAtLeast(now_, task.lastFlush, kNoticeIntervalMs)) return;
  task.lastFlush = now_;
  // The file's last range: the verifier flushes the file before it checks it,
  // and its resume file goes when it matches. Saving "all done" here would
  // only make a crash in between throw the whole file away.
  if (ended && !task.md5.empty() && !HasOtherRanges(task)) return;
  SaveSegmentProgress(task);
}

// A range whose save already said it is complete is no longer pending.
bool FileTransfers::HasOtherRanges(const TransferTask& task) const {
  const auto list = segments_.find(task.file);
  if (list == segments_.end()) return false;
  return std::any_of(list->second.begin(), list->second.end(),
                     [&task](const Segment& segment) {
                       return segment.index != task.segmentIndex && segment.begin <= segment.end;
                     });
}

int FileTransfers::OnProgress(void* task, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* reporting = static_cast<TransferTask*>(task);
  if (reporting == nullptr || !reporting->working || !reporting->onSpeed) return 0;
  curl_off_t speed = 0;
  if (curl_easy_getinfo(reporting->easy, CURLINFO_SPEED_DOWNLOAD_T, &speed) != CURLE_OK) return 0;
  reporting->owner->stats_.NoteReportingFile(reporting->file);
  reporting->onSpeed(reporting->id, static_cast<double>(speed));
  return 0;
}

}  // namespace zrn
