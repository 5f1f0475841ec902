/*
 * Collects the job's byte counts and per-transfer speed samples on the worker thread and turns
 * them into UI notices and telemetry records. Samples are kept in a window of the last 60. At most
 * once a second, AddSpeedSample derives the current speed, its extremes and a snapshot of the
 * downloaded count. The pause and finish summaries later read these values. Reset starts a job,
 * and ResetSpeed starts a new measuring period after a continue.
 */
#include "transfer/transfer_stats.h"

#include <algorithm>

#include "transfer/size_text.h"
#include "transfer/tick_interval.h"

namespace zrn {

using namespace transfer;

void TransferStats::Reset() {
  totalBytes_ = downloadedBytes_ = 0;
  speedSamples_.clear();
  // With both clocks at 0, the first notices are sent once the tick reads 1000 ms or more.
  lastProgressNotice_ = lastSpeedComputation_ = 0;
  ResetSpeed();
}

void TransferStats::ResetSpeed() {
  currentSpeed_ = 0;
  // The lowest speed starts at this large value, so the first computation that qualifies replaces
  // it.
  lowestSpeed_ = kLowestSpeedInitial;
  highestSpeed_ = 0;
  lowestSpeedLocation_.clear();
  downloadedSnapshot_ = 0;
}

void TransferStats::AddSpeedSample(double bytesPerSecond, uint32_t now, bool paused, size_t transfers) {
  speedSamples_.push_back(bytesPerSecond);
  while (speedSamples_.size() > kSpeedWindow) speedSamples_.pop_front();
  // Samples are still stored while paused or between computations; only the computation waits.
  if (paused || !ElapsedAtLeast(now, lastSpeedComputation_, kNoticeIntervalMs)) return;
  lastSpeedComputation_ = now;
  int64_t sum = 0;
  for (double sample : speedSamples_) sum += static_cast<int64_t>(sample);
  // Samples are per transfer: the average times the active transfers
  // estimates the whole download's speed.
  const int64_t running = std::max<int64_t>(1, static_cast<int64_t>(transfers));
  // Integer truncation applies per sample and to the mean: 60 samples averaging 200,000 B/s with 3
  // transfers running give 600,000 B/s, and 12,000,000 bytes left then give 20 seconds.
  const int64_t speed = sum / static_cast<int64_t>(speedSamples_.size()) * running;
  const int64_t secondsLeft =
      totalBytes_ >= downloadedBytes_ && speed > 0 ? (totalBytes_ - downloadedBytes_) / speed : 0;
  currentSpeed_ = speed;
  // Only after more than 30 samples, so a transfer's first seconds cannot set the lowest speed.
  if (speed < lowestSpeed_ && speedSamples_.size() > kLowestSpeedMinSamples) {
    lowestSpeed_ = speed;
    lowestSpeedLocation_ = lastReportingFile_;
  }
  highestSpeed_ = std::max(highestSpeed_, speed);
  downloadedSnapshot_ = downloadedBytes_;
  Notify(kMsgDownloadSpeed, secondsLeft, speed);
}

void TransferStats::AddDownloaded(int64_t delta, uint32_t now, bool paused) {
  downloadedBytes_ = std::max<int64_t>(0, downloadedBytes_ + delta);
  if (paused) return;
  // The downloaded >= total test lets the final progress through even within the one-second
  // interval.
  if (ElapsedAtLeast(now, lastProgressNotice_, kNoticeIntervalMs) || downloadedBytes_ >= totalBytes_) {
    Notify(kMsgDownloadProgress, totalBytes_, downloadedBytes_);
    lastProgressNotice_ = now;
  }
}

void TransferStats::ReportPause() {
  NotifyPaused(true);
  ReportSpeedAndSize(kTagPause);
  ReportTransferSummary(kActionPause, kEventPause);
}

void TransferStats::ReportContinue() {
  // Speeds are cleared first, so the next pause summary uses only computations made after this
  // continue; the continue records carry empty figures.
  ResetSpeed();
  if (telemetry_ != nullptr) {
    telemetry_->SendDetailRecord(kActionContinue, "", "", "");
    telemetry_->SendAttributionEvent(kEventContinue, "", "", "");
  }
  NotifyPaused(false);
}

void TransferStats::ReportSpeedAndSize(const std::string& tag) const {
  if (currentSpeed_ <= 0 || telemetry_ == nullptr) return;
  telemetry_->SendLauncherRecord(FormatSizeText(currentSpeed_), FormatSizeText(downloadedSnapshot_), tag);
}

void TransferStats::ReportTransferSummary(const std::string& actionId, const std::string& eventName) const {
  if (currentSpeed_ <= 0 || telemetry_ == nullptr) return;
  const std::string speed = FormatSizeText(currentSpeed_);
  const std::string size = FormatSizeText(downloadedSnapshot_);
  // The duration is derived and not measured: at 2,000,000 B/s, a snapshot of 600,000,000 bytes
  // gives 300 s, "00:05:00". The check above keeps the divisor positive.
  const std::string duration = FormatDurationText(downloadedSnapshot_ / currentSpeed_);
  telemetry_->SendDetailRecord(actionId, speed, size, duration);
  telemetry_->SendAttributionEvent(eventName, speed, size, duration);
}

void TransferStats::Notify(uint32_t message, int64_t wParam, int64_t lParam) const {
  if (ui_ != nullptr) ui_->NotifyUi(message, wParam, lParam);
}

}  // namespace zrn
