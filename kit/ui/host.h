// The platform under the kit: GTK3 on a display, or headless (no display,
// input simulated, windows rendered to PNG). One per process, made before
// the first window and owned by whoever runs the UI thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kit/base/message_loop.h"
#include "kit/ui/browser_view.h"
#include "kit/ui/host_window.h"
#include "kit/ui/tray_icon.h"

namespace kit::ui {

class Window;

class Host {
 public:
  // (1, path) for a chosen folder, (0, "") when cancelled.
  using FolderCallback = std::function<void(int result, const std::string& path)>;

  virtual ~Host() = default;
  [[nodiscard]] virtual bool headless() const = 0;

  // The loop the UI thread runs: GLib's main loop on GTK, a plain one headless.
  [[nodiscard]] virtual std::unique_ptr<kit::MessageLoop> CreateMessageLoop() = 0;
  [[nodiscard]] virtual std::unique_ptr<HostWindow> CreateHostWindow(Window& window) = 0;
  // Null when the host has no browser engine.
  [[nodiscard]] virtual std::unique_ptr<BrowserView> CreateBrowserView(HostWindow& parent) = 0;
  // Where browser views keep site data and caches; set before the first view
  // (the engine's per-user default otherwise). Hosts without a browser ignore it.
  virtual void SetBrowserDataFolder(const std::string& /*folder*/) {}
  // A PEM file of certificate authorities that browser views trust besides
  // the system's (an operator's own); empty for none.
  virtual void SetBrowserCaFile(const std::string& /*file*/) {}
  [[nodiscard]] virtual std::unique_ptr<TrayIcon> CreateTrayIcon(const std::string& id) = 0;
  // Shows a folder chooser without blocking the UI loop; `done` runs later on
  // the UI thread.
  virtual void PickFolder(HostWindow* owner, const std::string& title, FolderCallback done) = 0;
};

// GTK3 when `forceHeadless` is false and a display can be opened, else
// headless. `applicationId`: see GtkHost::TryInit.
[[nodiscard]] std::unique_ptr<Host> CreateHost(bool forceHeadless, const std::string& applicationId = "");

}  // namespace kit::ui
