// The X display the test runs on, seen from outside the launcher as a player
// sees it: top-level windows found by title, mouse clicks through xdotool
// (real X input events) and screenshots of the screen as PNG through GDK.
// Test thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zrn::test {

struct XWindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class XScreen {
 public:
  // False (with `why`) when there is no display or no xdotool to drive it.
  [[nodiscard]] static bool Available(std::string* why);

  // The mapped top-level windows whose title is exactly `title`.
  [[nodiscard]] std::vector<uint64_t> FindVisibleByTitle(const std::string& title) const;
  [[nodiscard]] std::optional<XWindowGeometry> Geometry(uint64_t window) const;
  // Moves the pointer to (x, y) relative to the window's top-left corner and clicks the left button.
  [[nodiscard]] bool ClickAt(uint64_t window, int x, int y) const;
  // Writes the part of the screen under `area` (clipped to the screen) as a PNG file.
  [[nodiscard]] bool SaveScreenshot(const XWindowGeometry& area, const std::string& pngPath) const;
  // How many distinct colours the screen shows under `area`, counted up to `limit`.
  [[nodiscard]] int DistinctColours(const XWindowGeometry& area, int limit) const;

 private:
  [[nodiscard]] static bool RunXdotool(const std::vector<std::string>& args, std::string* out);
};

}  // namespace zrn::test
