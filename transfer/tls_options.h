// Peer verification for every transfer: certificates and host names are
// checked against the system store, plus one extra authority file when the
// gate settings name one ("CaFile"). Only https is spoken, also after
// redirects; plain http as well only when the settings allow it
// ("AllowPlainHttp"). Built once at initialisation; applied on the worker thread.
#pragma once

#include <curl/curl.h>

#include <string>

namespace zrn {

class TlsOptions {
 public:
  TlsOptions() = default;
  TlsOptions(std::string caFile, bool allowPlainHttp);

  // Sets the verification and protocol options on `handle`; false when one
  // cannot be set (the transfer must not run then).
  [[nodiscard]] bool Apply(CURL* handle) const;

  // Whether an address may be fetched: https, or http when allowed.
  [[nodiscard]] bool Permits(const std::string& address) const { return Permitted(address, allowPlainHttp_); }
  [[nodiscard]] static bool Permitted(const std::string& address, bool allowPlainHttp);

 private:
  std::string caFile_;
  std::string systemCaPath_;  // the system's hashed certificate folder
  bool allowPlainHttp_ = false;
};

}  // namespace zrn
