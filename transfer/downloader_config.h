// Everything the Downloader takes from outside when it initialises: folders,
// configured addresses, the extra trusted certificate authority, and its
// collaborators. Built by the launcher context on the worker thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "transfer/transfer_settings.h"
#include "transfer/transfer_telemetry.h"
#include "transfer/ui_notifier.h"

namespace zrn {

struct DownloaderConfig {
  std::string saveFolder = "save";     // holds the trace log "dltrace.log"
  std::vector<std::string> gateUrls;   // "GateURLs" of "setting.json"; empty: the built-in list
  std::string trackUrl;                // "TrackURL"; empty: the built-in address
  std::string caFile;                  // "CaFile"; trusted besides the system store when set
  std::string attributionUrl;          // empty: the built-in install-attribution address
  bool allowPlainHttp = false;         // "AllowPlainHttp": http:// addresses are fetched too

  // Collaborators; each may be null (its reports are then dropped).
  UiNotifier* ui = nullptr;
  TransferSettings* settings = nullptr;
  TransferTelemetry* telemetry = nullptr;

  // Millisecond tick; empty means the monotonic clock. Tests drive time here.
  std::function<uint32_t()> tickSource;

  // Makes a downloaded file's written data durable (0 on success, -1 with
  // errno otherwise); empty means fdatasync. Called on the progress saver's
  // thread and, for finished files, on the verifier's threads. Tests watch or fail it here.
  std::function<int(int fd)> flushData;

  // Makes everything written to a descriptor's file system durable (0 on
  // success); empty means syncfs. The verifier uses it for a batch of many
  // finished files on one file system instead of a flush of each.
  std::function<int(int fd)> syncFileSystem;

  // Whether the game runs right now (asked about once a second while
  // transfers run); empty: it never does.
  std::function<bool()> gameRunning;
};

}  // namespace zrn
