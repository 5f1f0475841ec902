/*
 * Drives the launcher's windows through the shared XScreen. VisibleWindow reduces a title search
 * to a single window id, and the wait and click helpers poll it inside Eventually until the wanted
 * window appears or disappears. WaitForMainWindow also waits until the window's area shows 64
 * distinct colours, which it takes as the sign that the window has been painted. Screenshots are
 * saved one level above BinDir. SessionBus runs a private dbus-daemon and kills it on destruction.
 */
#include "tests/support/launcher_screen/launcher_screen.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "files/file_io.h"
#include "platform/process.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_folder.h"

namespace zrn::test {

using namespace std::chrono_literals;
using tools::XWindowGeometry;

SessionBus::~SessionBus() {
  // A non-positive pid_ means no daemon was started, and kill with 0 or -1 would signal a process
  // group or every process, so the destructor skips it.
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
  // The socket file appearing is the sign that the daemon listens. On a timeout the spawned daemon
  // is left for the destructor to kill.
  if (!Eventually([&] { return FileExists(socket); }, 10s)) {
    *error = "dbus-daemon did not start";
    return false;
  }
  // Overwrites any inherited address, so this process and the children it starts afterwards use
  // this bus.
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
  return true;
}

uint64_t LauncherScreen::VisibleWindow(const std::string& title) const {
  std::vector<uint64_t> found = screen_.FindVisibleByTitle(title);
  // Several matching windows also give 0, so an ambiguous title counts as not shown yet.
  return found.size() == 1 ? found.front() : 0;
}

uint64_t LauncherScreen::WaitForMainWindow() const {
  uint64_t mainWindow = 0;
  // The id is assigned inside the predicate, so the value from the last successful poll is the one
  // returned.
  EXPECT_TRUE(Eventually([&] { return (mainWindow = VisibleWindow(launcher_skin::kMainWindowTitle)) != 0; }))
      << "no visible main window";
  std::optional<XWindowGeometry> area = screen_.Geometry(mainWindow);
  // With no geometry the expectation fails at once. Either way the id found above is returned.
  EXPECT_TRUE(area && Eventually([&] { return screen_.DistinctColours(*area, 64) == 64; }, 20s));
  return mainWindow;
}

bool LauncherScreen::ClickUntilShown(const std::string& title, int x, int y, const std::string& next,
                                     uint64_t* shown) const {
  // The epoch start makes the first poll click at once. After that, clicks are at least 2 s apart,
  // and the polls in between only look for `next`.
  auto lastClick = std::chrono::steady_clock::time_point{};
  return Eventually([&] {
    if ((*shown = VisibleWindow(next)) != 0) return true;
    if (std::chrono::steady_clock::now() - lastClick < 2s) return false;
    lastClick = std::chrono::steady_clock::now();
    const uint64_t window = VisibleWindow(title);
    // `next` is checked again right after the click, so a window that opens immediately ends the
    // wait in the same poll.
    return window != 0 && screen_.ClickAt(window, x, y) && (*shown = VisibleWindow(next)) != 0;
  }, 60s);
}

bool LauncherScreen::ClickUntilClosed(const std::string& title, int x, int y) const {
  return Eventually([&] {
    const uint64_t window = VisibleWindow(title);
    if (window == 0) return true;
    (void)screen_.ClickAt(window, x, y);
    // A nested 2 s wait after each click gives the window time to close before the next click,
    // within 20 s in all.
    return Eventually([&] { return VisibleWindow(title) == 0; }, 2s);
  }, 20s);
}

std::string LauncherScreen::KeepScreenshot(uint64_t window, const std::string& name) const {
  std::optional<XWindowGeometry> area = screen_.Geometry(window);
  // The path is returned even when saving failed, after the test failure has been recorded.
  const std::string path = BinDir() + "/../" + name;
  EXPECT_TRUE(area && screen_.SaveScreenshot(*area, path)) << path;
  return path;
}

}  // namespace zrn::test
