// One benchmark download through the launcher's own machinery: a Downloader
// on the worker thread (MiscThread, kit thread 1) pumped by the worker tick,
// every listed file queued at once as a segmented DownloadFile with its MD5,
// the player's cap and "download while playing" choice (by default no cap,
// in the background while a game runs), speed samples fed back as the
// download state does. Created
// and run on the main thread; the engine lives on the worker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/playing_mode.h"
#include "kit/base/task.h"
#include "tools/dlbench/download_list.h"

namespace zrn::dlbench {

struct RunOptions {
  std::string baseUrl;      // the mirror, ending in "/"
  std::string caFile;       // trusted besides the system store
  std::string outFolder;    // files land at <outFolder>/<path>
  kit::Micros tickPeriod;   // worker tick period while busy (the launcher's: 2000)
  int timeoutSeconds = 600; // the run gives up after this
  int capKilobytes = 0;     // the player's speed cap in KB/s (0: none)
  PlayingMode playing = kDefaultPlayingMode;  // while a game holds its instance lock
};

struct FileFailure {
  std::string path;
  int32_t code = 0;
  std::string message;
};

struct RunResult {
  bool finished = false;       // every file answered before the time-out
  double seconds = 0;          // first DownloadFile to last answer
  int64_t answered = 0;
  uint64_t ticks = 0;          // worker ticks (Pump passes) during the run
  double pumpSeconds = 0;      // time inside Pump (the rest: between ticks)
  double queueSeconds = 0;     // queueing every file (DownloadFile calls), before the first tick
  int64_t progressNotices = 0; // 2129 messages
  std::vector<FileFailure> failures;
};

class DownloadRun {
 public:
  explicit DownloadRun(RunOptions options) : options_(std::move(options)) {}

  // Downloads every file of `list`; blocks until all answered or the time-out.
  [[nodiscard]] RunResult Run(const DownloadList& list);

 private:
  RunOptions options_;
};

}  // namespace zrn::dlbench
