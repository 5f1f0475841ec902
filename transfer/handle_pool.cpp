/*
 * Keeps a free list of libcurl easy handles that are all configured alike. Take hands out the
 * oldest idle handle and fills the pool when it is empty; Return appends a handle for reuse.
 */
#include "transfer/handle_pool.h"

#include "transfer/transfer_names.h"

namespace zrn {

using namespace transfer;

HandlePool::HandlePool(const TlsOptions& tls, const TraceLog& trace, curl_write_callback onReceive,
                       curl_xferinfo_callback onProgress)
    : tls_(tls), trace_(trace), onReceive_(onReceive), onProgress_(onProgress) {}

// Each call adds up to kIdlePoolSize handles. A failure stops it and keeps the handles already
// made.
void HandlePool::Fill() {
  for (size_t i = 0; i < kIdlePoolSize; ++i) {
    CURL* handle = curl_easy_init();
    if (handle == nullptr) return;
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2_0));
    // PIPEWAIT makes a handle wait to multiplex over an existing HTTP/2 connection rather than
    // open a new one.
    curl_easy_setopt(handle, CURLOPT_PIPEWAIT, 1L);
    if (!tls_.Apply(handle)) {
      // Without its protocol limits a handle must not run a transfer.
      trace_.Write(kMsgProtocolOptions);
      curl_easy_cleanup(handle);
      return;
    }
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onReceive_);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kFileConnectTimeout);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, kFileTimeout);
    // Progress must be switched on for libcurl to call onProgress_.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress_);
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    idle_.push_back(handle);
  }
}

CURL* HandlePool::Take() {
  if (idle_.empty()) Fill();
  if (idle_.empty()) return nullptr;
  CURL* handle = idle_.front();
  // Erasing the front keeps handles in the order they were returned.
  idle_.erase(idle_.begin());
  return handle;
}

void HandlePool::Clear() {
  for (CURL* handle : idle_) curl_easy_cleanup(handle);
  idle_.clear();
}

}  // namespace zrn
