// The idle libcurl easy handles of the file transfers: set up once for
// HTTP/2, TLS, the file time-outs and the receive and progress callbacks,
// then lent to one range at a time and given back, so a handle's settings
// and connection state outlive its range. Owned by FileTransfers; worker
// thread.
#pragma once

#include <curl/curl.h>

#include <vector>

#include "transfer/tls_options.h"
#include "transfer/trace_log.h"

namespace zrn {

class HandlePool {
 public:
  HandlePool(const TlsOptions& tls, const TraceLog& trace, curl_write_callback onReceive,
             curl_xferinfo_callback onProgress);
  ~HandlePool() { Clear(); }
  HandlePool(const HandlePool&) = delete;
  HandlePool& operator=(const HandlePool&) = delete;

  // Sets up handles until the pool holds its size (fewer when one cannot be
  // set up; the failure is traced).
  void Fill();
  // A handle for a range; null when none can be set up.
  [[nodiscard]] CURL* Take();
  void Return(CURL* handle) { idle_.push_back(handle); }
  // Cleans up every idle handle.
  void Clear();

 private:
  const TlsOptions& tls_;
  const TraceLog& trace_;
  curl_write_callback onReceive_;
  curl_xferinfo_callback onProgress_;
  std::vector<CURL*> idle_;  // owned
};

}  // namespace zrn
