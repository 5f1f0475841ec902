// The transfer engine: every HTTP(S) transfer of the launcher. File downloads
// run as ranges of at most 32 MiB, at most five at a time over one libcurl
// multi handle (HTTP/2 multiplexed), resumable through ".cfg" files beside
// their targets and verified by MD5; small documents are fetched into memory
// and telemetry records posted, both synchronously. Each request walks the
// mirror list with three attempts per mirror.
//
// Thread: the worker thread owns it; it drives it through Pump from its tick.
// Other threads may only call StopRunning, ApplySpeedLimit and the read-only
// getters marked "any thread".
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
#include "transfer/memory_requests.h"
#include "transfer/progress_saver.h"
#include "transfer/segment_plan.h"
#include "transfer/tls_options.h"
#include "transfer/trace_log.h"
#include "transfer/transfer_outcome.h"
#include "transfer/transfer_stats.h"
#include "transfer/transfer_task.h"

namespace zrn {

class Downloader {
 public:
  // Outcome of a range whose transfer ended: other ranges of its file still
  // to come, the file complete (kVerify: complete, its MD5 still to check off
  // the network loop), or the range short.
  enum class SegmentCheck { kPending, kComplete, kVerify, kShort };

  // The process's engine (created on first use).
  static Downloader& Instance();

  Downloader();
  ~Downloader();
  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  // Worker thread start: addresses, multi handle, idle pool, trace log
  // (truncated). May be called again after Shutdown.
  void Initialize(const DownloaderConfig& config);
  // Worker thread end: stops running, cancels every transfer silently (resume
  // files stay), drops queued posts and the idle pool.
  void Shutdown();
  // Any thread: transfers end and no callback is made any more.
  void StopRunning() { running_ = false; }
  [[nodiscard]] bool IsRunning() const { return running_; }  // any thread

  // True while a file transfer is queued or running, a finished file is being
  // flushed and checked, or a post is queued; the worker tick may sleep longer
  // while it is false.
  [[nodiscard]] bool IsBusy() const;

  // Queues the file `file` (expected `md5`, `size` bytes) from `path` (a raw
  // name, encoded by NameAddress) under the mirrors. The outcome arrives through `onDone` (possibly before this
  // returns): 0 complete and verified (or already present, or size 0); -1 no
  // mirror or a range kept ending short; -2 the target cannot be opened or is
  // refused (empty, or with a ".." component); -3 transfer failure on the last
  // mirror ("result,status[,error]"); -4 "check md5 error". A partial file
  // with a resume file for the same MD5 continues where it stopped. Every
  // attempt of the file uses the mirror list as it is now.
  void DownloadFile(const std::string& path, const std::string& file, const std::string& md5, int64_t size,
                    DoneCallback onDone, SpeedCallback onSpeed, int32_t id, int32_t firstAttempts = 0,
                    int32_t firstMirrorIndex = 0);
  // Whether `file`'s resume file names `md5`.
  [[nodiscard]] static bool ResumeFileMatches(const std::string& file, const std::string& md5);

  // Fetches `path` (POST of `body` when not empty) from the mirrors, blocking.
  // `path` is used as given: names in it are encoded by the caller.
  // Success (code 0) is status 200 with a non-empty JSON body (any body for
  // kText) of at most kMaxMemoryAnswer bytes; otherwise -2 with libcurl's
  // error text, the status or the size refusal, after three attempts per
  // mirror. False (and -1 to the callback) only when there is no mirror.
  bool DownloadMemory(const std::string& path, const std::string& body, const MemoryCallback& callback, int32_t id,
                      MemoryAnswer kind = MemoryAnswer::kJson);
  // Sends one record, blocking up to 6 s; the answer is kept in
  // lastResponse() and otherwise ignored. To the attribution address it is a
  // GET of address + "?" + body, elsewhere a JSON POST.
  void PostJson(const std::string& body, const std::string& address);
  // PostJson now, or append to the address's queue.
  void QueuePost(const std::string& body, const std::string& address, bool sendNow) {
    requests_.QueuePost(body, address, sendNow);
  }
  // Sends the first record of the first non-empty queue (in address order).
  void SendQueuedPost() { requests_.SendQueuedPost(); }

  // Waits up to 5 ms at a time for the network, then moves bytes, finishes
  // transfers and starts waiting ones (sending their requests at once), pass
  // after pass while transfers run, unpaused, for at most kPumpBudgetUs
  // (20 ms); returns at once when nothing is queued or running.
  void Pump();
  // Drops every transfer without callbacks (their resume files stay), resets
  // the progress and selects the speed-cap mode for the next job.
  void CancelAll(int32_t mode);
  // Pauses every transfer, or resumes them when paused (2130 either way).
  void TogglePause();
  void Resume();
  // Any thread: re-reads the cap of `mode` when it is the current mode; the
  // worker applies it to every running transfer at its next pass.
  void ApplySpeedLimit(int32_t mode);

  void ResetSpeedStats() { stats_.ResetSpeed(); }
  // A per-transfer speed sample; sends 2128 at most once per second.
  void AddSpeedSample(double bytesPerSecond) {
    stats_.AddSpeedSample(bytesPerSecond, now_, paused_, working_.size());
  }
  // Changes the downloaded count (never below 0); sends 2129 at most once per
  // second and whenever downloaded >= total.
  void AddDownloaded(int64_t delta) { stats_.AddDownloaded(delta, now_, paused_); }
  void ReportSpeedAndSize(const std::string& tag) { stats_.ReportSpeedAndSize(tag); }
  void ReportTransferSummary(const std::string& actionId, const std::string& eventName) {
    stats_.ReportTransferSummary(actionId, eventName);
  }
  void WriteTrace(const std::string& line) const { trace_.Write(line); }

  // Address lists: states copy the gate or the download list into the
  // mirrors. A file takes a copy of the mirrors when it is queued.
  [[nodiscard]] const std::vector<std::string>& gateAddresses() const { return gateAddresses_; }
  [[nodiscard]] const std::vector<std::string>& downloadAddresses() const { return downloadAddresses_; }
  // Plain http addresses are skipped (and logged) unless allowed.
  void SetDownloadAddresses(std::vector<std::string> addresses) {
    downloadAddresses_ = PermittedAddresses(std::move(addresses));
  }
  [[nodiscard]] const std::vector<std::string>& mirrors() const { return mirrors_; }
  void SetMirrors(std::vector<std::string> mirrors) { mirrors_ = std::move(mirrors); }
  [[nodiscard]] const std::string& trackAddress() const { return trackAddress_; }
  [[nodiscard]] const std::string& attributionAddress() const { return attributionAddress_; }

  void SetTotalBytes(int64_t total) { stats_.SetTotalBytes(total); }
  [[nodiscard]] int64_t totalBytes() const { return stats_.totalBytes(); }
  [[nodiscard]] int64_t downloadedBytes() const { return stats_.downloadedBytes(); }
  [[nodiscard]] bool paused() const { return paused_; }  // any thread
  [[nodiscard]] int32_t mode() const { return mode_; }
  // Bytes per second per transfer for the current mode's user cap (0: none).
  [[nodiscard]] int64_t SpeedCap() const;
  // The cap last set on the running transfers (at start or by ApplySpeedLimit).
  [[nodiscard]] int64_t appliedSpeedCap() const { return appliedSpeedCap_; }
  [[nodiscard]] int64_t currentSpeed() const { return stats_.currentSpeed(); }
  [[nodiscard]] int64_t lowestSpeed() const { return stats_.lowestSpeed(); }
  [[nodiscard]] int64_t highestSpeed() const { return stats_.highestSpeed(); }
  [[nodiscard]] const std::string& lowestSpeedLocation() const { return stats_.lowestSpeedLocation(); }
  [[nodiscard]] const std::string& lastResponse() const { return requests_.lastResponse(); }
  [[nodiscard]] const std::string& tracePath() const { return trace_.path(); }
  [[nodiscard]] size_t workingCount() const;
  [[nodiscard]] size_t waitingCount() const { return waiting_.size(); }
  // The threads that move, write and hash bytes; in the background while the
  // game runs (unless the player chose full speed).
  [[nodiscard]] const BackgroundThreads& backgroundThreads() const { return background_; }
  // Transfers wait for the game to end (the player chose to pause).
  [[nodiscard]] bool HeldForGame() const { return yield_ && yield_->holding(); }
  // The engine's tick of the current pass (milliseconds, modulo 2^31 - 1).
  [[nodiscard]] uint32_t now() const { return now_; }

 private:
  using TaskPtr = std::unique_ptr<TransferTask>;

  // libcurl callbacks.
  static size_t OnReceive(char* data, size_t size, size_t count, void* task);
  static int OnProgress(void* task, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  uint32_t Tick() const;
  void FillIdlePool();
  [[nodiscard]] CURL* TakeIdleHandle();
  [[nodiscard]] long FileTimeout(const TransferTask& task, int64_t cap) const;

  // Pump stages. The counts tell whether a pass found work.
  void WaitForNetwork(int timeoutMs);
  void Perform();
  void HandleDoneMessages();
  size_t StartWaitingTasks();
  void ApplyPendingSpeedCap();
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
  [[nodiscard]] TaskPtr MakeTask(const MirrorCursor& mirror, const std::string& path, const std::string& file,
                                 const std::string& md5, int64_t size, const DoneCallback& onDone,
                                 const SpeedCallback& onSpeed, int32_t id);
  // DownloadFile from where the cursor stands (a restarted file keeps its mirrors and attempts).
  void DownloadFileFrom(const MirrorCursor& mirror, const std::string& path, const std::string& file,
                        const std::string& md5, int64_t size, DoneCallback onDone, SpeedCallback onSpeed, int32_t id);
  void QueueTask(const MirrorCursor& mirror, const std::string& path, const std::string& file, const std::string& md5,
                 int64_t size, const DoneCallback& onDone, const SpeedCallback& onSpeed, int32_t id,
                 const Segment& segment);
  [[nodiscard]] bool CompleteEmptyFile(const std::string& file);
  [[nodiscard]] SegmentCheck CheckSegment(TransferTask& task);
  // Hands the complete file to the verifier; the task waits for its answer.
  void Verify(TaskPtr task);
  // A resumed file the verifier found not whole: queues the ranges its resume file lists.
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
  void WriteChunk(TransferTask& task, const char* data, size_t n);

  // The addresses that may be fetched; each skipped one is logged.
  [[nodiscard]] std::vector<std::string> PermittedAddresses(std::vector<std::string> addresses) const;

  MultiHandle multi_;
  std::atomic<bool> running_{true};
  std::atomic<bool> paused_{false};
  std::atomic<int32_t> mode_{0};
  std::vector<std::string> gateAddresses_;
  std::vector<std::string> downloadAddresses_;
  std::vector<std::string> mirrors_;
  std::deque<TaskPtr> waiting_;
  std::vector<TaskPtr> working_;  // guarded by lock_
  std::map<uint64_t, TaskPtr> verifying_;  // last ranges of files being flushed and hashed, by ticket
  uint64_t nextTicket_ = 0;
  std::vector<CURL*> idlePool_;   // owned; cleaned up by Shutdown
  mutable std::mutex lock_;
  std::map<std::string, std::vector<Segment>> segments_;
  TransferStats stats_;
  uint32_t now_ = 0;
  TraceLog trace_;
  std::string trackAddress_;
  std::string attributionAddress_;

  // Collaborators and settings handed in by Initialize.
  TlsOptions tls_;
  MemoryRequests requests_{running_, tls_, trace_};
  TransferSettings* settings_ = nullptr;
  std::function<uint32_t()> tickSource_;
  std::function<int(int)> flushData_;
  // Outlives the verifier's and saver's threads, which are members of it.
  BackgroundThreads background_;
  std::optional<BackgroundThreads::Membership> workerMembership_;  // the worker, between Initialize and Shutdown
  std::unique_ptr<GameYield> yield_;
  std::unique_ptr<FileVerifier> verifier_;  // between Initialize and Shutdown; before multi_ goes
  std::unique_ptr<ProgressSaver> saver_;     // between Initialize and Shutdown
  // A cap set by ApplySpeedLimit, applied by the worker at its next pass (-1: none).
  std::atomic<int64_t> pendingCap_{-1};
  int64_t appliedSpeedCap_ = 0;
};

}  // namespace zrn
