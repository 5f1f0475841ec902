/*
 * Runs dbus-daemon in the foreground on a socket in the given folder and waits up to 10 s for the
 * socket to appear. It then points DBUS_SESSION_BUS_ADDRESS at that socket. The destructor kills
 * the daemon with SIGKILL and waits up to 5 s for it.
 */
#include "tests/support/session_bus.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/process.h"
#include "tests/support/eventually.h"

namespace zrn::test {

using namespace std::chrono_literals;

SessionBus::~SessionBus() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  (void)platform::WaitProcess(pid_, 5000);
}

bool SessionBus::Start(const std::string& folder, std::string* error) {
  const std::string socket = folder + "/session_bus";
  if (!platform::SpawnProcess({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket},
                              {}, &pid_, error)) {
    return false;
  }
  if (!Eventually([&] { return std::filesystem::exists(socket); }, 10s)) {
    *error = "dbus-daemon did not start";
    return false;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
  return true;
}

}  // namespace zrn::test
