// Peer verification for every transfer: certificates and host names are
// checked against the system store, plus one extra authority file when the
// gate settings name one ("CaFile"). Only http and https are spoken, also
// after redirects. Built once at initialisation; applied on the worker thread.
#pragma once

#include <curl/curl.h>

#include <string>

namespace zrn {

class TlsOptions {
 public:
  TlsOptions() = default;
  explicit TlsOptions(std::string caFile);

  // Sets the verification and protocol options on `handle`.
  void Apply(CURL* handle) const;

 private:
  std::string caFile_;
  std::string systemCaPath_;  // the system's hashed certificate folder
};

}  // namespace zrn
