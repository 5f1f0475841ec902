// An X display seen from outside the launcher as a player sees it: top-level
// windows found by title, mouse clicks through xdotool (real X
// input events) and screenshots of the screen as PNG through GDK. Used by the
// GTK end-to-end test and the demo's headless driver. Calling thread only
// (GDK's default display).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zrn::tools {

struct XWindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// What a top-level window tells the desktop about itself (xprop's reading).
struct XWindowIdentity {
  std::string title;          // _NET_WM_NAME (UTF-8)
  std::string instanceName;   // WM_CLASS, first part
  std::string className;      // WM_CLASS, second part
  std::string role;           // WM_WINDOW_ROLE
  std::string type;           // _NET_WM_WINDOW_TYPE, e.g. "_NET_WM_WINDOW_TYPE_TOOLTIP"
  std::string states;         // _NET_WM_STATE atoms, comma separated
  bool takesFocus = true;     // WM_HINTS input
};

// The smallest area covering both.
[[nodiscard]] XWindowGeometry Union(const XWindowGeometry& a, const XWindowGeometry& b);

class XScreen {
 public:
  // False (with `why`) when there is no display or no xdotool to drive it.
  [[nodiscard]] static bool Available(std::string* why);

  // The mapped top-level windows whose title is exactly `title`.
  [[nodiscard]] std::vector<uint64_t> FindVisibleByTitle(const std::string& title) const;
  // The mapped top-level windows whose WM_WINDOW_ROLE is exactly `role`
  // (the launcher's windows carry their kind there, whatever the language).
  [[nodiscard]] std::vector<uint64_t> FindVisibleByRole(const std::string& role) const;
  // Title, WM_CLASS, role, type and focus hint; nothing when xprop cannot read the window.
  [[nodiscard]] std::optional<XWindowIdentity> Identity(uint64_t window) const;
  [[nodiscard]] std::optional<XWindowGeometry> Geometry(uint64_t window) const;
  // Moves the pointer to (x, y) relative to the window's top-left corner and clicks the left button.
  [[nodiscard]] bool ClickAt(uint64_t window, int x, int y) const;
  // Puts the window on top of the others (without a window manager nothing else does).
  [[nodiscard]] bool Raise(uint64_t window) const;
  // The whole screen.
  [[nodiscard]] static XWindowGeometry ScreenArea();
  // Writes the part of the screen under `area` (clipped to the screen) as a PNG file.
  [[nodiscard]] bool SaveScreenshot(const XWindowGeometry& area, const std::string& pngPath) const;
  // How many distinct colours the screen shows under `area`, counted up to `limit`.
  [[nodiscard]] int DistinctColours(const XWindowGeometry& area, int limit) const;

 private:
  [[nodiscard]] static bool RunXdotool(const std::vector<std::string>& args, std::string* out);
  [[nodiscard]] static bool Run(const char* program, const std::vector<std::string>& args, std::string* out);
};

}  // namespace zrn::tools
