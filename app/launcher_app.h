// The interactive launcher: the UI thread with everything it brings up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/launch_command.h"
#include "kit/base/message_loop.h"

namespace zrn {

class LauncherContext;

// The launcher's windows, plugged in by the entry. Called on the UI thread.
class LauncherView {
 public:
  virtual ~LauncherView() = default;
  // The loop the UI thread runs (GLib's on a display, a plain one without).
  [[nodiscard]] virtual std::unique_ptr<kit::MessageLoop> CreateMessageLoop() = 0;
  // The carried fonts are installed: draw with them for `languageType`.
  virtual void SelectFonts(int languageType, bool textAntiAlias) = 0;
  // Skin, common configuration and the main window, which other processes
  // know by `handle` (0: none). `visible` follows the window's show and
  // hide; `closed` runs once the main window has closed.
  virtual void Create(LauncherContext& context, int64_t handle, std::function<void(bool visible)> visible,
                      std::function<void()> closed) = 0;
  // A message for the main window (from another process); 0 without one.
  virtual int64_t Deliver(uint32_t message, int64_t wParam, int64_t lParam) = 0;
  // Exits through the main window; false when there is none.
  virtual bool Close() = 0;
  // The UI thread's clean-up: skin archive and drawing resources.
  virtual void Release() = 0;
};

// Runs the launcher until its main window closes (or SIGTERM/SIGINT close it).
void RunLauncher(const LaunchCommand& command, LauncherView& view);

}  // namespace zrn
