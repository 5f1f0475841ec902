#include "transfer/tls_options.h"

#include "transfer/curl_handles.h"

namespace zrn {

namespace {

// The certificate folder libcurl was built to use; with an extra file set as
// the bundle, this folder still brings in the system's authorities.
std::string BuiltInCaPath() {
  EasyHandle probe(curl_easy_init());
  char* path = nullptr;
  if (probe && curl_easy_getinfo(probe.get(), CURLINFO_CAPATH, &path) == CURLE_OK && path != nullptr) return path;
  return "/etc/ssl/certs";
}

}  // namespace

TlsOptions::TlsOptions(std::string caFile) : caFile_(std::move(caFile)) {
  if (!caFile_.empty()) systemCaPath_ = BuiltInCaPath();
}

void TlsOptions::Apply(CURL* handle) const {
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  if (!caFile_.empty()) {
    curl_easy_setopt(handle, CURLOPT_CAINFO, caFile_.c_str());
    curl_easy_setopt(handle, CURLOPT_CAPATH, systemCaPath_.c_str());
  }
}

}  // namespace zrn
