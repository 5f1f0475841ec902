// The progress and speed statistics of the current download job, the UI
// notices they produce (2128 speed, 2129 progress, 2130 pause) and the
// telemetry summaries of a pause, a continue or a finished job. Owned by the
// Downloader; worker thread (its getters are read by the states there too).
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "transfer/transfer_names.h"
#include "transfer/transfer_telemetry.h"
#include "transfer/ui_notifier.h"

namespace zrn {

class TransferStats {
 public:
  // Where notices and records go; either may be null (nothing is sent then).
  void Configure(UiNotifier* ui, TransferTelemetry* telemetry) {
    ui_ = ui;
    telemetry_ = telemetry;
  }
  // A new job: no bytes, no samples, no speeds, notice clocks from zero.
  void Reset();
  // Forgets the speeds measured so far (not the byte counts).
  void ResetSpeed();
  // The samples so far were taken under another cap.
  void DropSamples() { speedSamples_.clear(); }

  // A per-transfer speed sample at `now`; with `transfers` running, sends
  // 2128 at most once per second while not `paused`.
  void AddSpeedSample(double bytesPerSecond, uint32_t now, bool paused, size_t transfers);
  // Changes the downloaded count (never below 0); sends 2129 at most once
  // per second and whenever downloaded >= total, while not `paused`.
  void AddDownloaded(int64_t delta, uint32_t now, bool paused);
  // The file of the transfer that reported its speed last.
  void NoteReportingFile(const std::string& file) { lastReportingFile_ = file; }

  // 2130 with the pause state: 1 paused, 0 running.
  void NotifyPaused(bool paused) const { Notify(kMsgDownloadPaused, 0, paused ? 1 : 0); }
  // The records of a pause (its notice included) and of a continue.
  void ReportPause();
  void ReportContinue();
  void ReportSpeedAndSize(const std::string& tag) const;
  void ReportTransferSummary(const std::string& actionId, const std::string& eventName) const;

  void SetTotalBytes(int64_t total) { totalBytes_ = total; }
  [[nodiscard]] int64_t totalBytes() const { return totalBytes_; }
  [[nodiscard]] int64_t downloadedBytes() const { return downloadedBytes_; }
  [[nodiscard]] int64_t currentSpeed() const { return currentSpeed_; }
  [[nodiscard]] int64_t lowestSpeed() const { return lowestSpeed_; }
  [[nodiscard]] int64_t highestSpeed() const { return highestSpeed_; }
  [[nodiscard]] const std::string& lowestSpeedLocation() const { return lowestSpeedLocation_; }

 private:
  void Notify(uint32_t message, int64_t wParam, int64_t lParam) const;

  UiNotifier* ui_ = nullptr;
  TransferTelemetry* telemetry_ = nullptr;
  int64_t totalBytes_ = 0;
  int64_t downloadedBytes_ = 0;
  int64_t currentSpeed_ = 0;
  int64_t lowestSpeed_ = transfer::kLowestSpeedInitial;
  int64_t highestSpeed_ = 0;
  int64_t downloadedSnapshot_ = 0;  // the downloaded count at the last speed computation
  std::string lowestSpeedLocation_;
  std::string lastReportingFile_;
  uint32_t lastProgressNotice_ = 0;
  std::deque<double> speedSamples_;
  uint32_t lastSpeedComputation_ = 0;
};

}  // namespace zrn
