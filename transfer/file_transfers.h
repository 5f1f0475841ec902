// The file transfers of the engine, in the manner of aria2's RequestGroup and
// SegmentMan: files cut into ranges of at most 32 MiB, at most five running
// at a time over one libcurl multi handle (HTTP/2 multiplexed), written at
// their offsets, resumable through ".cfg" files beside their targets, and
// handed to the verifier for their MD5 when complete. A range walks the
// mirrors its file was queued with through its MirrorCursor. The speed cap
// paces all of them together through one RateLimiter, each on a connection
// of its own meanwhile. Owned by the Downloader; worker thread
// (ApplySpeedLimit, paused and workingCount: any thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "transfer/background_threads.h"
#include "transfer/curl_handles.h"
#include "transfer/downloader_config.h"
#include "transfer/file_verifier.h"
#include "transfer/game_yield.h"
#include "transfer/handle_pool.h"
#include "transfer/mirror_cursor.h"
#include "transfer/progress_saver.h"
#include "transfer/rate_limiter.h"
#include "transfer/segment_plan.h"
#include "transfer/tls_options.h"
#include "transfer/trace_log.h"
#include "transfer/transfer_outcome.h"
#include "transfer/transfer_settings.h"
#include "transfer/transfer_stats.h"
#include "transfer/transfer_task.h"

namespace zrn {

class FileTransfers {
 public:
  // Outcome of a range whose transfer ended: other ranges of its file still
  // to come, the file complete (kVerify: complete, its MD5 still to check off
  // the network loop), or the range short.
  enum class SegmentCheck { kPending, kComplete, kVerify, kShort };

  // `running` false ends every transfer without callbacks; progress goes to
  // `stats`; `tls` and `trace` are the engine's.
  FileTransfers(const std::atomic<bool>& running, TransferStats& stats, const TlsOptions& tls,
                const TraceLog& trace);
  ~FileTransfers();
  FileTransfers(const FileTransfers&) = delete;
  FileTransfers& operator=(const FileTransfers&) = delete;

  // Multi handle, idle pool, verifier, saver and game yield for `config`
  // (the engine's TLS options and trace log are set already).
  void Open(const DownloaderConfig& config);
  // Stops the verifier, cancels every transfer silently (resume files stay),
  // stops the saver and closes the pooled connections.
  void Close();
  // Close, pause, and leave the background threads.
  void Shutdown();

  [[nodiscard]] bool IsBusy() const;
  // Queues a file from where `mirror` stands (see Downloader::DownloadFile);
  // a restarted file keeps its mirrors and attempts.
  void DownloadFile(const MirrorCursor& mirror, const std::string& path, const DownloadTarget& target,
                    const std::string& md5, int64_t size, DoneCallback onDone, SpeedCallback onSpeed, int32_t id);

  // The Downloader's operations of the same names.
  void Pump();
  void CancelAll(int32_t mode);
  void TogglePause();
  void Resume();
  void ApplySpeedLimit(int32_t mode);
  // Statistics taken at this pass's tick and pause state.
  void AddSpeedSample(double bytesPerSecond) { stats_.AddSpeedSample(bytesPerSecond, now_, paused_, working_.size()); }
  void AddDownloaded(int64_t delta) { stats_.AddDownloaded(delta, now_, paused_); }

  [[nodiscard]] bool paused() const { return paused_; }  // any thread
  [[nodiscard]] int32_t mode() const { return mode_; }
  // The current mode's cap for all transfers together, bytes per second (0: none).
  [[nodiscard]] int64_t SpeedCap() const;
  [[nodiscard]] int64_t appliedSpeedCap() const { return limiter_.rate(); }
  [[nodiscard]] size_t workingCount() const;
  [[nodiscard]] size_t waitingCount() const { return waiting_.size(); }
  [[nodiscard]] const BackgroundThreads& backgroundThreads() const { return background_; }
  [[nodiscard]] bool HeldForGame() const { return yield_ && yield_->holding(); }
  [[nodiscard]] uint32_t now() const { return now_; }

 private:
  using TaskPtr = std::unique_ptr<TransferTask>;

  // libcurl callbacks.
  static size_t OnReceive(char* data, size_t size, size_t count, void* task);
  static int OnProgress(void* task, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  [[nodiscard]] uint32_t Tick() const;
  [[nodiscard]] long FileTimeout(const TransferTask& task) const;

  // Pump stages. The counts tell whether a pass found work.
  void WaitForNetwork(int timeoutMs);
  void Perform();
  void HandleDoneMessages();
  size_t StartWaitingTasks();
  void ApplyPendingSpeedCap();
  // Paces the transfers by `cap` (bytes per second, 0: none).
  void SetSpeedCap(int64_t cap);
  // Pays the cap's budget for bytes that arrived, or holds the transfer
  // (paused) until the budget has refilled; false: the bytes must wait.
  [[nodiscard]] bool Admit(TransferTask& task, size_t bytes);
  // Lets held transfers go on, one after the other from where the last
  // round stopped, while the budget lasts.
  void ContinueHeld();
  // Looks whether the game runs and yields to it by the player's choice.
  void YieldToGame();
  // Running transfers go back to the front of the queue while the game holds them.
  void SendWorkingBack();

  // Opens the task's file and hands its request to the multi handle; the
  // outcome says why it could not start.
  [[nodiscard]] TransferOutcome Start(TransferTask& task);
  [[nodiscard]] TransferOutcome AttachTask(TransferTask& task);
  // Drops the task's file and easy handle (the easy handle goes back to the pool).
  void Detach(TransferTask& task);
  // Ends the task: detach, tell the requester when `notify`, delete the
  // resume file on success.
  void Finish(TaskPtr task, const TransferOutcome& outcome, bool notify);
  // Drops the task silently (cancelled, replaced, or its file has other
  // ranges to come); its resume file stays.
  void Release(TaskPtr task) { Detach(*task); }
  // Requeues the task when a mirror is left, else finishes it with the failure.
  void RetryOrFail(TaskPtr task, const TransferOutcome& outcome, bool traceFailure);
  void HandleDone(CURL* easy, CURLcode result);
  void FinishTransfer(TaskPtr task, CURLcode result, long status);
  [[nodiscard]] TaskPtr TakeWorking(CURL* easy);

  // Segments of files.
  [[nodiscard]] TaskPtr MakeTask(const MirrorCursor& mirror, const std::string& path, const DownloadTarget& target,
                                 const std::string& md5, int64_t size, const DoneCallback& onDone,
                                 const SpeedCallback& onSpeed, int32_t id);
  void QueueTask(const MirrorCursor& mirror, const std::string& path, const DownloadTarget& target, const std::string& md5,
                 int64_t size, const DoneCallback& onDone, const SpeedCallback& onSpeed, int32_t id,
                 const Segment& segment);
  [[nodiscard]] static bool CompleteEmptyFile(const DownloadTarget& target);
  [[nodiscard]] SegmentCheck CheckSegment(TransferTask& task);
  // Hands the complete file to the verifier; the task waits for its answer.
  void Verify(TaskPtr task);
  // Hands a file that may already be whole to the verifier; `present` bytes
  // of it were counted as downloaded.
  void CheckWhole(TaskPtr check, int64_t present);
  // A file the verifier found not whole: queues the ranges its resume file
  // lists, or the whole file when it has none.
  void ResumeRanges(TaskPtr check);
  // Finishes the files whose verification answered: complete, or restarted.
  void FinishVerified();
  // Lets the verifier hash the front of the task's file that no range will
  // write again (up to the first range still registered).
  void HashAhead(TransferTask& task);
  // The verifier drops what it hashed of `file` (it starts over or is dropped).
  void ForgetHash(const std::string& file);
  void RestartFile(TaskPtr task);
  void RemoveSegment(const std::string& file, int32_t index);
  // Hands the range's progress, and that of the other running ranges of its
  // file, to the saver, which flushes the file and then saves its resume file.
  void SaveSegmentProgress(const TransferTask& task);
  // Drops the pending save of `file` and waits out a running one, before its
  // resume file is read, replaced or removed here or by the requester.
  void WithdrawSaves(const std::string& file);
  // Whether two ranges write into the same open file.
  [[nodiscard]] static bool SameFile(const TransferTask& one, const TransferTask& other);
  // Whether the file has unfinished ranges in the registry besides the task's.
  [[nodiscard]] bool HasOtherRanges(const TransferTask& task) const;
  void StartWriteback(TransferTask& task);
  // The first range of a file digests its bytes as they are written; a
  // resumed one first digests what is already on disk.
  void PrepareDigest(TransferTask& task);
  static void DigestWritten(TransferTask& task, const char* data, int64_t n, int64_t at);
  // Has the range's progress flushed and saved at most once a second and at
  // its end.
  void FlushProgress(TransferTask& task);
  size_t Receive(TransferTask& task, const char* data, size_t size);
  void DecideBody(TransferTask& task);

  void WriteTrace(const std::string& line) const { trace_.Write(line); }

  const std::atomic<bool>& running_;
  TransferStats& stats_;
  const TlsOptions& tls_;
  const TraceLog& trace_;
  MultiHandle multi_;
  std::atomic<bool> paused_{false};
  std::atomic<int32_t> mode_{0};
  std::deque<TaskPtr> waiting_;
  std::vector<TaskPtr> working_;  // guarded by lock_
  std::map<uint64_t, TaskPtr> verifying_;  // last ranges of files being flushed and hashed, by ticket
  uint64_t nextTicket_ = 0;
  HandlePool pool_{tls_, trace_, &FileTransfers::OnReceive, &FileTransfers::OnProgress};  // emptied by Close
  mutable std::mutex lock_;
  std::map<std::string, std::vector<Segment>> segments_;
  uint32_t now_ = 0;

  // Collaborators and settings handed in by Open.
  TransferSettings* settings_ = nullptr;
  std::function<uint32_t()> tickSource_;
  std::function<int(int)> flushData_;
  // Outlives the verifier's and saver's threads, which are members of it.
  BackgroundThreads background_;
  std::optional<BackgroundThreads::Membership> workerMembership_;  // the worker, between Open and Shutdown
  std::unique_ptr<GameYield> yield_;
  std::unique_ptr<FileVerifier> verifier_;  // between Open and Close; before multi_ goes
  std::unique_ptr<ProgressSaver> saver_;     // between Open and Close
  // Set by ApplySpeedLimit: the worker reads the current mode's cap again at
  // its next pass (a re-read is right whatever mode it finds by then).
  std::atomic<bool> speedCapChanged_{false};
  RateLimiter limiter_;
  size_t nextToContinue_ = 0;  // where ContinueHeld starts in the working list
};

}  // namespace zrn
