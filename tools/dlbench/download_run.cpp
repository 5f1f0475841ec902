/*
 * Runs one timed download: the main thread starts a MiscThread whose hooks build a Downloader,
 * queue every listed file, pump it on each tick and shut it down, while the main thread waits on a
 * condition variable until every file has answered or the time-out passes. Completion callbacks
 * fill Shared under its mutex; the tick and queue timings are plain locals that the main thread
 * reads only after the worker is joined.
 */
#include "tools/dlbench/download_run.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/misc_thread.h"
#include "states/game_process.h"
#include "transfer/downloader.h"
#include "transfer/transfer_names.h"

namespace zrn::dlbench {

namespace {

using Clock = std::chrono::steady_clock;

// The player's cap for every mode and choice while playing; no extra query.
class BenchSettings : public TransferSettings {
 public:
  BenchSettings(int capKilobytes, PlayingMode playing) : capKilobytes_(capKilobytes), playing_(playing) {}
  // A cap of 0 or less turns the limit off, and the same cap applies to every id asked about.
  SpeedLimit SpeedLimitFor(int32_t) const override { return {capKilobytes_ > 0, capKilobytes_}; }
  bool UseWebExtraParam() const override { return false; }
  PlayingMode DownloadWhilePlaying() const override { return playing_; }

 private:
  int capKilobytes_;
  PlayingMode playing_;
};

// Stands in for the main window: counts the progress messages.
class CountingUi : public UiNotifier {
 public:
  void NotifyUi(uint32_t message, int64_t, int64_t) override {
    // Only progress messages are counted; the counter is atomic because the main thread reads it.
    if (message == kMsgDownloadProgress) progress += 1;
  }
  std::atomic<int64_t> progress{0};
};

// What the worker reports back to the main thread.
struct Shared {
  std::mutex mutex;
  std::condition_variable done;
  int64_t answered = 0;
  std::vector<FileFailure> failures;
  Clock::time_point start;
  Clock::time_point end;
};

}  // namespace

RunResult DownloadRun::Run(const DownloadList& list) {
  Downloader downloader;
  BenchSettings settings(options_.capKilobytes, options_.playing);
  CountingUi ui;
  Shared shared;
  const int64_t expected = static_cast<int64_t>(list.files().size());
  // Worker only until the thread is joined.
  uint64_t ticks = 0;
  Clock::duration pumping{};
  Clock::duration queueing{};

  // Runs once per file; the answer that brings the count to `expected` stamps the end time and
  // wakes the main thread. With an empty list it never runs, and the wait's predicate holds at
  // once.
  auto onDone = [&shared, expected](int32_t, int32_t code, const std::string& path, const std::string& message) {
    std::lock_guard<std::mutex> guard(shared.mutex);
    if (code != transfer::kCodeOk) shared.failures.push_back({path, code, message});
    if (++shared.answered == expected) {
      shared.end = Clock::now();
      shared.done.notify_all();
    }
  };
  // Each speed sample is fed straight back into the same downloader.
  auto onSpeed = [&downloader](int32_t, double bytesPerSecond) { downloader.AddSpeedSample(bytesPerSecond); };

  WorkerHooks hooks;
  hooks.onStart = [&] {
    DownloaderConfig config;
    config.saveFolder = options_.outFolder + "/save";
    config.caFile = options_.caFile;
    config.ui = &ui;
    config.settings = &settings;
    config.gameRunning = [] { return states::IsGameRunning(); };
    downloader.Initialize(config);
    downloader.SetMirrors({options_.baseUrl});
    downloader.SetTotalBytes(list.totalBytes());
    shared.start = Clock::now();
    int32_t id = 0;
    for (const ListedFile& file : list.files()) {
      downloader.DownloadFile(file.path, {options_.outFolder, file.path}, file.md5, file.size, onDone, onSpeed,
                              id++);
    }
    // Measured inside onStart, so the DownloadFile calls are counted here and not in `pumping`.
    queueing = Clock::now() - shared.start;
  };
  hooks.onStop = [&downloader] { downloader.Shutdown(); };
  hooks.tick = [&downloader, &ticks, &pumping] {
    ++ticks;
    const auto start = Clock::now();
    downloader.Pump();
    pumping += Clock::now() - start;
  };
  // While busy the worker ticks every tickPeriod; once idle it sleeps until woken.
  hooks.nextDue = [&downloader, this] {
    return downloader.IsBusy() ? options_.tickPeriod : WorkerTick::kSleep;
  };

  MiscThread worker(std::move(hooks));
  RunResult result;
  if (!worker.StartWorker()) return result;
  {
    std::unique_lock<std::mutex> lock(shared.mutex);
    const auto deadline = Clock::now() + std::chrono::seconds(options_.timeoutSeconds);
    // The predicate covers answers that all arrived before the wait began, and spurious wake-ups.
    result.finished = shared.done.wait_until(lock, deadline, [&] { return shared.answered >= expected; });
    result.answered = shared.answered;
    result.failures = shared.failures;
    // Only the last answer sets `end`, so the duration is taken only when every file answered and
    // there was at least one.
    if (result.finished && expected > 0) result.seconds = std::chrono::duration<double>(shared.end - shared.start).count();
  }
  downloader.StopRunning();
  worker.Stop();  // joins the worker: its counters are ours to read now
  result.ticks = ticks;
  result.pumpSeconds = std::chrono::duration<double>(pumping).count();
  result.queueSeconds = std::chrono::duration<double>(queueing).count();
  result.progressNotices = ui.progress;
  return result;
}

}  // namespace zrn::dlbench
