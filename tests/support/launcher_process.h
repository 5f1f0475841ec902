// launcher.exe as a real process for end-to-end tests: started from a
// prepared launcher folder, asked for game checks the way another program
// asks (window message 2026), and killed when the test is done with it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/fault_server.h"

namespace zrn::test {

class LauncherProcess {
 public:
  LauncherProcess() = default;
  ~LauncherProcess() { Kill(); }
  LauncherProcess(const LauncherProcess&) = delete;
  LauncherProcess& operator=(const LauncherProcess&) = delete;

  // Starts `folder`/launcher.exe and waits for its main window; false with the reason.
  [[nodiscard]] bool Start(const std::string& folder, std::string* error);
  // SIGKILL, as a crash or power loss ends it.
  void Kill();
  [[nodiscard]] pid_t pid() const { return pid_; }

  // Posts 2026 (1, `startGame`) until `started` says the check runs: a
  // launcher still busy with its own start-up check drops the request.
  [[nodiscard]] static bool AskForGameCheck(const std::function<bool()>& started, int startGame = 0,
                                            std::chrono::milliseconds limit = std::chrono::seconds(30));

 private:
  pid_t pid_ = -1;
};

// How many of the collector's telemetry records report the error box.
[[nodiscard]] int ErrorBoxRecords(const std::vector<RecordedRequest>& records);

// How many requests for exactly `uri` an nginx access log holds.
[[nodiscard]] size_t CountRequests(const std::string& accessLog, const std::string& uri);

}  // namespace zrn::test
