/*
 * The engine's facade over its parts: Instance keeps one function-local engine, and construction
 * and destruction bracket libcurl's global setup. Initialize closes earlier file transfers, then
 * sets the statistics, TLS options and trace log, and takes each configured address or its
 * built-in default. Only then does it mark the engine running and open the file transfers. Files
 * and memory fetches go to FileTransfers and MemoryRequests with the current mirror list.
 */
#include "transfer/downloader.h"

#include "files/path_util.h"
#include "kit/base/thread_check.h"
#include "transfer/error_detail.h"
#include "transfer/resume_file.h"
#include "transfer/service_addresses.h"
#include "transfer/transfer_names.h"

namespace zrn {

using namespace transfer;

Downloader& Downloader::Instance() {
  static Downloader instance;
  return instance;
}

Downloader::Downloader() { curl_global_init(CURL_GLOBAL_DEFAULT); }

Downloader::~Downloader() {
  // Transfers stop first; Close then drops the multi handle and the pool, so libcurl's global
  // cleanup comes after those handles are gone.
  running_ = false;
  files_.Close();
  curl_global_cleanup();
}

void Downloader::Initialize(const DownloaderConfig& config) {
  // A second Initialize after Shutdown drops the old multi handle and pool before Open makes new
  // ones.
  files_.Close();
  stats_.Configure(config.ui, config.telemetry);
  tls_ = TlsOptions(config.caFile, config.allowPlainHttp);
  trace_.Open(NormalizePath(config.saveFolder, true) + kTraceLogFile);

  attributionAddress_ = config.attributionUrl.empty() ? AttributionUrl() : config.attributionUrl;
  trackAddress_ = config.trackUrl.empty() ? DefaultTrackUrl() : config.trackUrl;
  // PermittedAddresses asks tls_ and writes to trace_, so both must already be set above.
  gateAddresses_ =
      PermittedAddresses(config.gateUrls.empty() ? DefaultGateUrls() : config.gateUrls, &gateLostPlainHttp_);
  requests_.SetAttributionAddress(attributionAddress_);
  // These two addresses are kept even when refused; only a trace line records it.
  for (const std::string* address : {&trackAddress_, &attributionAddress_}) {
    if (!tls_.Permits(*address)) trace_.Write(std::string(kMsgPlainHttpSkipped) + " " + *address);
  }

  running_ = true;
  files_.Open(config);
  requests_.ClearLastResponse();
}

void Downloader::Shutdown() {
  running_ = false;
  files_.Shutdown();
  requests_.DropQueuedPosts();
}

bool Downloader::IsBusy() const { return files_.IsBusy() || requests_.HasQueuedPosts(); }

// ---------------------------------------------------------------- files

void Downloader::DownloadFile(const std::string& path, const DownloadTarget& target, const std::string& md5, int64_t size,
                              DoneCallback onDone, SpeedCallback onSpeed, int32_t id, int32_t firstAttempts,
                              int32_t firstMirrorIndex) {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  // Each file walks a shared snapshot of mirrors_, so a later SetMirrors leaves queued files on
  // their own list.
  const MirrorCursor mirror(std::make_shared<const std::vector<std::string>>(mirrors_), kAttemptsPerMirror,
                            firstAttempts, firstMirrorIndex);
  files_.DownloadFile(mirror, path, target, md5, size, std::move(onDone), std::move(onSpeed), id);
}

bool Downloader::ResumeFileMatches(const DownloadTarget& target, const std::string& md5) {
  return ResumeFile::Matches(target, md5);
}

// ---------------------------------------------------------------- requests into memory and posts

bool Downloader::DownloadMemory(const std::string& path, const std::string& body, const MemoryCallback& callback,
                                int32_t id, const MemoryAnswer& answer) {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  return requests_.Fetch(mirrors_, path, body, callback, id, answer);
}

std::vector<std::string> Downloader::PermittedAddresses(std::vector<std::string> addresses,
                                                        bool* lostPlainHttp) const {
  std::vector<std::string> permitted;
  *lostPlainHttp = false;
  for (std::string& address : addresses) {
    if (tls_.Permits(address)) {
      permitted.push_back(std::move(address));
    } else {
      // A refused address is cut before it is logged, so a long configured entry cannot fill the
      // trace log.
      trace_.Write(std::string(kMsgPlainHttpSkipped) + " " + CutErrorDetail(address));
      *lostPlainHttp = true;
    }
  }
  return permitted;
}

void Downloader::PostJson(const std::string& body, const std::string& address) {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  requests_.Post(body, address);
}

}  // namespace zrn
