#include "tests/support/launcher_screen/launcher_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "tests/support/eventually.h"
#include "tests/support/temp_folder.h"

namespace zrn::test {

using namespace std::chrono_literals;
using tools::XWindowGeometry;

uint64_t LauncherScreen::VisibleWindow(const std::string& role) const {
  std::vector<uint64_t> found = screen_.FindVisibleByRole(role);
  return found.size() == 1 ? found.front() : 0;
}

uint64_t LauncherScreen::WaitForMainWindow() const {
  uint64_t mainWindow = 0;
  EXPECT_TRUE(Eventually([&] { return (mainWindow = VisibleWindow(launcher_skin::kMainWindowRole)) != 0; }))
      << "no visible main window";
  std::optional<XWindowGeometry> area = screen_.Geometry(mainWindow);
  EXPECT_TRUE(area && Eventually([&] { return screen_.DistinctColours(*area, 64) == 64; }, 20s));
  return mainWindow;
}

bool LauncherScreen::ClickUntilShown(const std::string& role, int x, int y, const std::string& next,
                                     uint64_t* shown) const {
  auto lastClick = std::chrono::steady_clock::time_point{};
  return Eventually([&] {
    if ((*shown = VisibleWindow(next)) != 0) return true;
    if (std::chrono::steady_clock::now() - lastClick < 2s) return false;
    lastClick = std::chrono::steady_clock::now();
    const uint64_t window = VisibleWindow(role);
    return window != 0 && screen_.ClickAt(window, x, y) && (*shown = VisibleWindow(next)) != 0;
  }, 60s);
}

bool LauncherScreen::ClickUntilClosed(const std::string& role, int x, int y) const {
  return Eventually([&] {
    const uint64_t window = VisibleWindow(role);
    if (window == 0) return true;
    (void)screen_.ClickAt(window, x, y);
    return Eventually([&] { return VisibleWindow(role) == 0; }, 2s);
  }, 20s);
}

std::string LauncherScreen::KeepScreenshot(uint64_t window, const std::string& name) const {
  std::optional<XWindowGeometry> area = screen_.Geometry(window);
  const std::string path = BinDir() + "/../" + name;
  EXPECT_TRUE(area && screen_.SaveScreenshot(*area, path)) << path;
  return path;
}

}  // namespace zrn::test
