/*
 * Runs a private nginx for a test out of a TempFolder. The constructor first makes a CA and a
 * server certificate with the openssl CLI. It then picks a free loopback port, writes nginx.conf
 * for it and launches nginx, trying up to three times with a new port each time. Launch counts the
 * server as ready once the port accepts connections, and gives up if nginx exits or 15 s pass.
 * Stop sends SIGTERM and escalates to SIGKILL after 10 s; it serves both the destructor and a
 * timed-out launch.
 */
#include "tests/support/nginx_server.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/loopback_port.h"

// The current environment, handed unchanged to every spawned program.
extern char** environ;

namespace zrn::test {

namespace {

using Clock = std::chrono::steady_clock;

// Starts `argv` (searched in PATH, no shell) with its output sent to `log`.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& log) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Fd 1 is opened on the log in append mode and fd 2 is duplicated from it. The stdout and stderr
  // of all programs spawned with the same log therefore go, in order, into one file.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawnp searches PATH for args[0]. The pointers in args stay valid because argv outlives
  // the call.
  const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Only a failure to start throws; the child's exit status is the caller's to check.
  if (error != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

void RunOrThrow(const std::vector<std::string>& argv, const std::string& log) {
  const pid_t pid = Spawn(argv, log);
  int status = 0;
  // Retries a waitpid that a signal interrupted.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A death by signal or any non-zero exit throws, naming the first two arguments and the log, so
  // every caller passes at least two arguments.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(argv[0] + " " + argv[1] + " failed; see " + log);
  }
}


std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  // A missing file reads as an empty string.
  text << in.rdbuf();
  return text.str();
}

}  // namespace

NginxServer::NginxServer(NginxOptions options) {
  MakeCertificates();
  // The certificates are made once, but each attempt takes a new port, since another process may
  // bind the previous one before nginx does.
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = FreeLoopbackPort();
    WriteConfig(options);
    if (Launch()) return;
  }
  // After three failed launches the exception carries nginx's error log.
  throw std::runtime_error("nginx did not start:\n" + ReadText(folder_.Join("error.log")));
}

NginxServer::~NginxServer() { Stop(); }

std::string NginxServer::BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

std::string NginxServer::AccessLog() const { return ReadText(folder_.Join("access.log")); }

void NginxServer::MakeCertificates() const {
  const std::string log = folder_.Join("openssl.log");
  folder_.WriteFile("server.ext",
                    "basicConstraints=CA:FALSE\n"
                    "keyUsage=critical,digitalSignature,keyEncipherment\n"
                    "extendedKeyUsage=serverAuth\n"
                    "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
  // A self-signed CA with an unencrypted EC P-256 key, valid for 2 days, whose key signs the
  // server certificate below.
  RunOrThrow({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
              "-keyout", folder_.Join("ca.key"), "-out", folder_.Join("ca.pem"), "-days", "2", "-subj",
              "/CN=Zerathyn Test Authority", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
              "keyUsage=critical,keyCertSign,cRLSign"},
             log);
  // The server's own key and signing request, with subject CN 127.0.0.1.
  RunOrThrow({"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
              "-keyout", folder_.Join("server.key"), "-out", folder_.Join("server.csr"), "-subj", "/CN=127.0.0.1"},
             log);
  RunOrThrow({"openssl", "x509", "-req", "-in", folder_.Join("server.csr"), "-CA", folder_.Join("ca.pem"), "-CAkey",
              folder_.Join("ca.key"), "-CAcreateserial", "-out", folder_.Join("server.pem"), "-days", "2",
              "-extfile", folder_.Join("server.ext")},
             log);
}

void NginxServer::WriteConfig(const NginxOptions& options) const {
  const std::string dir = folder_.path();
  std::ostringstream conf;
  // Run as root, nginx would hand its worker to "nobody", who cannot read a
  // private temporary folder; keep the worker as the calling user.
  if (::geteuid() == 0) {
    const passwd* user = ::getpwuid(0);
    // Names uid 0's account, or root when it has no passwd entry.
    conf << "user " << (user != nullptr ? user->pw_name : "root") << ";\n";
  }
  // daemon off keeps nginx in the foreground, so the spawned pid is the master process that Stop
  // signals and waitpid reaps.
  conf << "daemon off;\n"
       << "worker_processes 1;\n"
       << "pid " << dir << "/nginx.pid;\n"
       << "error_log " << dir << "/error.log warn;\n"
       << "events { worker_connections 512; }\n"
       << "http {\n"
       << "  log_format zrn '$connection $server_protocol $status $request_method \"$request_uri\" "
          "\"$http_range\" $body_bytes_sent';\n"
       << "  access_log " << dir << "/access.log zrn;\n"
       << "  client_body_temp_path " << dir << "/tmp/body;\n"
       << "  proxy_temp_path " << dir << "/tmp/proxy;\n"
       << "  fastcgi_temp_path " << dir << "/tmp/fastcgi;\n"
       << "  uwsgi_temp_path " << dir << "/tmp/uwsgi;\n"
       << "  scgi_temp_path " << dir << "/tmp/scgi;\n"
       << "  types { application/json json; text/plain txt; }\n"
       << "  default_type application/octet-stream;\n"
       << "  sendfile on;\n"
       << "  server {\n"
       << "    listen 127.0.0.1:" << port_ << " ssl" << (options.http2 ? " http2" : "") << ";\n"
       << "    server_name localhost;\n"
       << "    ssl_certificate " << dir << "/server.pem;\n"
       << "    ssl_certificate_key " << dir << "/server.key;\n"
       << "    root " << options.documentRoot << ";\n"
       << "    location / { }\n"
       << options.extraLocations << "\n"
       << "  }\n"
       << "}\n";
  // All the temp paths above lie under tmp/; an empty file is written there before nginx starts.
  folder_.WriteFile("tmp/.keep", "");
  folder_.WriteFile("nginx.conf", conf.str());
}

bool NginxServer::Launch() {
  pid_ = Spawn({"nginx", "-p", folder_.path(), "-e", folder_.Join("error.log"), "-c", folder_.Join("nginx.conf")},
               folder_.Join("nginx.out"));
  // Polls every 5 ms for at most 15 s.
  const auto deadline = Clock::now() + std::chrono::seconds(15);
  while (Clock::now() < deadline) {
    int status = 0;
    // The master exiting ends this attempt without waiting for the deadline. It has been reaped
    // here, so pid_ is cleared and Stop will not signal it.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;  // exited: the port was taken or the configuration is wrong
    }
    if (AcceptsConnections(port_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // polling the port with a deadline
  }
  // Still running but not accepting connections: it is stopped before the constructor tries again.
  Stop();
  return false;
}

void NginxServer::Stop() {
  // -1 means no process is running or it has already been reaped.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  int status = 0;
  // waitpid returns 0 while the child still runs; a reaped child or an error ends the loop.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      // A blocking wait after SIGKILL reaps the process.
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
}

}  // namespace zrn::test
