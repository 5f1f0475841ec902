// The transfer engine: every HTTP(S) transfer of the launcher, behind one
// facade. Files go to FileTransfers (ranges, resume, verification), small
// documents and telemetry posts to MemoryRequests, byte counts and speeds to
// TransferStats; both kinds of request walk the mirrors through a
// MirrorCursor, three attempts per mirror. The facade holds the address
// lists, the current mirror list, the TLS options and the trace log.
//
// Thread: the worker thread owns it; it drives it through Pump from its tick.
// Other threads may only call StopRunning, ApplySpeedLimit and the read-only
// getters marked "any thread".
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "transfer/background_threads.h"
#include "transfer/downloader_config.h"
#include "transfer/file_transfers.h"
#include "transfer/memory_requests.h"
#include "transfer/tls_options.h"
#include "transfer/trace_log.h"
#include "transfer/transfer_names.h"
#include "transfer/transfer_stats.h"
#include "transfer/transfer_task.h"

namespace zrn {

class Downloader {
 public:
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
  // refused (a name that leaves its folder, or a link on the way to it); -3 transfer failure on the last
  // mirror ("result,status[,error]"); -4 "check md5 error". A partial file
  // with a resume file for the same MD5 continues where it stopped. The file
  // keeps a copy of the mirror list as it is now, whatever is set later.
  void DownloadFile(const std::string& path, const DownloadTarget& target, const std::string& md5, int64_t size,
                    DoneCallback onDone, SpeedCallback onSpeed, int32_t id, int32_t firstAttempts = 0,
                    int32_t firstMirrorIndex = 0);
  // Whether the target's resume file names `md5`.
  [[nodiscard]] static bool ResumeFileMatches(const DownloadTarget& target, const std::string& md5);

  // Fetches `path` (POST of `body` when not empty) from the mirrors, blocking.
  // `path` is used as given: names in it are encoded by the caller.
  // Success (code 0) is status 200 with a non-empty body of at most the
  // answer's limit that its reader accepts (by default any JSON document up
  // to the gate answer's limit); otherwise -2 with libcurl's error text, the
  // status or the size refusal, after three attempts per mirror. False (and
  // -1 to the callback) only when there is no mirror.
  bool DownloadMemory(const std::string& path, const std::string& body, const MemoryCallback& callback, int32_t id,
                      const MemoryAnswer& answer = MemoryAnswer::Json(transfer::kMaxGateAnswer));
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
  void Pump() { files_.Pump(); }
  // Drops every transfer without callbacks (their resume files stay), resets
  // the progress and selects the speed-cap mode for the next job.
  void CancelAll(int32_t mode) { files_.CancelAll(mode); }
  // Pauses every transfer, or resumes them when paused (2130 either way).
  void TogglePause() { files_.TogglePause(); }
  void Resume() { files_.Resume(); }
  // Any thread: re-reads the cap of `mode` when it is the current mode; the
  // worker paces every running transfer by it from its next pass.
  void ApplySpeedLimit(int32_t mode) { files_.ApplySpeedLimit(mode); }

  void ResetSpeedStats() { stats_.ResetSpeed(); }
  // A per-transfer speed sample; sends 2128 at most once per second.
  void AddSpeedSample(double bytesPerSecond) { files_.AddSpeedSample(bytesPerSecond); }
  // Changes the downloaded count (never below 0); sends 2129 at most once per
  // second and whenever downloaded >= total.
  void AddDownloaded(int64_t delta) { files_.AddDownloaded(delta); }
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
    downloadAddresses_ = PermittedAddresses(std::move(addresses), &downloadLostPlainHttp_);
  }
  // Whether plain http addresses were skipped from the gate or download list.
  [[nodiscard]] bool gateLostPlainHttp() const { return gateLostPlainHttp_; }
  [[nodiscard]] bool downloadLostPlainHttp() const { return downloadLostPlainHttp_; }
  [[nodiscard]] const std::vector<std::string>& mirrors() const { return mirrors_; }
  void SetMirrors(std::vector<std::string> mirrors) { mirrors_ = std::move(mirrors); }
  [[nodiscard]] const std::string& trackAddress() const { return trackAddress_; }
  [[nodiscard]] const std::string& attributionAddress() const { return attributionAddress_; }

  void SetTotalBytes(int64_t total) { stats_.SetTotalBytes(total); }
  [[nodiscard]] int64_t totalBytes() const { return stats_.totalBytes(); }
  [[nodiscard]] int64_t downloadedBytes() const { return stats_.downloadedBytes(); }
  [[nodiscard]] bool paused() const { return files_.paused(); }  // any thread
  [[nodiscard]] int32_t mode() const { return files_.mode(); }
  // Bytes per second for all transfers together under the current mode's
  // user cap (0: none).
  [[nodiscard]] int64_t SpeedCap() const { return files_.SpeedCap(); }
  // The cap that paces the transfers now (set at the start of a job and by
  // ApplySpeedLimit).
  [[nodiscard]] int64_t appliedSpeedCap() const { return files_.appliedSpeedCap(); }
  [[nodiscard]] int64_t currentSpeed() const { return stats_.currentSpeed(); }
  [[nodiscard]] int64_t lowestSpeed() const { return stats_.lowestSpeed(); }
  [[nodiscard]] int64_t highestSpeed() const { return stats_.highestSpeed(); }
  [[nodiscard]] const std::string& lowestSpeedLocation() const { return stats_.lowestSpeedLocation(); }
  [[nodiscard]] const std::string& lastResponse() const { return requests_.lastResponse(); }
  [[nodiscard]] const std::string& tracePath() const { return trace_.path(); }
  [[nodiscard]] size_t workingCount() const { return files_.workingCount(); }
  [[nodiscard]] size_t waitingCount() const { return files_.waitingCount(); }
  // The threads that move, write and hash bytes; in the background while the
  // game runs (unless the player chose full speed).
  [[nodiscard]] const BackgroundThreads& backgroundThreads() const { return files_.backgroundThreads(); }
  // Transfers wait for the game to end (the player chose to pause).
  [[nodiscard]] bool HeldForGame() const { return files_.HeldForGame(); }
  // The engine's tick of the current pass (milliseconds, modulo 2^31 - 1).
  [[nodiscard]] uint32_t now() const { return files_.now(); }

 private:
  // The addresses that may be fetched; each skipped one is logged, and
  // `lostPlainHttp` tells whether there was one.
  [[nodiscard]] std::vector<std::string> PermittedAddresses(std::vector<std::string> addresses,
                                                            bool* lostPlainHttp) const;

  std::atomic<bool> running_{true};
  std::vector<std::string> gateAddresses_;
  std::vector<std::string> downloadAddresses_;
  bool gateLostPlainHttp_ = false;
  bool downloadLostPlainHttp_ = false;
  std::vector<std::string> mirrors_;
  TraceLog trace_;
  std::string trackAddress_;
  std::string attributionAddress_;
  TlsOptions tls_;
  TransferStats stats_;
  MemoryRequests requests_{running_, tls_, trace_};
  FileTransfers files_{running_, stats_, tls_, trace_};
};

}  // namespace zrn
