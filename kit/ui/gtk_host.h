// The GTK3 host: undecorated GTK windows with a drawing area, WebKitGTK views
// over browser controls, an Ayatana AppIndicator tray icon, the GTK folder
// chooser, and GLib's main loop as the UI loop. Only this host's sources
// include GTK. UI thread.
#pragma once

#include "kit/ui/host.h"

namespace kit::ui {

class GtkHost : public Host {
 public:
  // Initialises GTK; false when no display can be opened.
  [[nodiscard]] static bool TryInit();

  bool headless() const override { return false; }
  std::unique_ptr<kit::MessageLoop> CreateMessageLoop() override;
  std::unique_ptr<HostWindow> CreateHostWindow(Window& window) override;
  std::unique_ptr<BrowserView> CreateBrowserView(HostWindow& parent) override;
  std::unique_ptr<TrayIcon> CreateTrayIcon(const std::string& id) override;
  void PickFolder(HostWindow* owner, const std::string& title, FolderCallback done) override;
};

}  // namespace kit::ui
