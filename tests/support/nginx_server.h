// A real nginx for tests: TLS and HTTP/2 on a free loopback port, serving a
// folder, with a certificate authority and a server certificate (for
// 127.0.0.1 and localhost) made by the openssl CLI in a private temporary
// folder. Clients trust caFile() to reach it. The server stops (and its
// folder goes) when the object is destroyed. Construction throws
// std::runtime_error when nginx cannot be started. Test thread only.
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace zrn::test {

struct NginxOptions {
  std::string documentRoot{};  // folder served at "/"
  std::string extraLocations{};  // nginx text placed inside the server block (location blocks)
  bool http2 = true;
};

class NginxServer {
 public:
  explicit NginxServer(NginxOptions options);
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  [[nodiscard]] int port() const { return port_; }
  // "https://127.0.0.1:<port>/"
  [[nodiscard]] std::string BaseUrl() const;
  // The PEM certificate of the authority that signed the server's certificate.
  [[nodiscard]] std::string caFile() const { return folder_.Join("ca.pem"); }
  // The access log; one line per request:
  // <connection serial> <protocol> <status> <method> "<uri>" "<range>" <body bytes>
  [[nodiscard]] std::string AccessLog() const;

 private:
  void MakeCertificates() const;
  void WriteConfig(const NginxOptions& options) const;
  [[nodiscard]] bool Launch();
  void Stop();

  TempFolder folder_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace zrn::test
