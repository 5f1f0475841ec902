/*
 * Builds the libcurl options that make each transfer verify the peer's certificate and host name
 * and limit the protocols, for both the first request and any redirects. The constructor looks up
 * libcurl's built-in certificate folder only once, and only when an extra authority file is named.
 * Apply then sets both the file and the folder on each handle. Permitted is a separate check on an
 * address before it is fetched.
 */
#include "transfer/tls_options.h"

#include <strings.h>

#include <cstring>

#include "transfer/curl_handles.h"

namespace zrn {

namespace {

// The certificate folder libcurl was built to use; with an extra file set as
// the bundle, this folder still brings in the system's authorities.
std::string BuiltInCaPath() {
  // A throwaway handle exists only to ask libcurl for its compiled-in folder; the fixed folder is
  // used if the handle, the query or the path is missing.
  EasyHandle probe(curl_easy_init());
  char* path = nullptr;
  if (probe && curl_easy_getinfo(probe.get(), CURLINFO_CAPATH, &path) == CURLE_OK && path != nullptr) return path;
  return "/etc/ssl/certs";
}

}  // namespace

TlsOptions::TlsOptions(std::string caFile, bool allowPlainHttp)
    : caFile_(std::move(caFile)), allowPlainHttp_(allowPlainHttp) {
  if (!caFile_.empty()) systemCaPath_ = BuiltInCaPath();
}

bool TlsOptions::Apply(CURL* handle) const {
  const char* protocols = allowPlainHttp_ ? "http,https" : "https";
  // The && chain stops at the first option libcurl rejects, so the later options are not attempted
  // and false is returned.
  bool ok = curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
            curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
            curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, protocols) == CURLE_OK &&
            curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, protocols) == CURLE_OK;
  if (ok && !caFile_.empty()) {
    ok = curl_easy_setopt(handle, CURLOPT_CAINFO, caFile_.c_str()) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_CAPATH, systemCaPath_.c_str()) == CURLE_OK;
  }
  return ok;
}

bool TlsOptions::Permitted(const std::string& address, bool allowPlainHttp) {
  const auto startsWith = [&address](const char* scheme) {
    const size_t length = std::strlen(scheme);
    return address.size() >= length && strncasecmp(address.c_str(), scheme, length) == 0;
  };
  return startsWith("https://") || (allowPlainHttp && startsWith("http://"));
}

}  // namespace zrn
