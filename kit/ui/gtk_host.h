// The GTK3 host: undecorated GTK windows with a drawing area, WebKitGTK views
// over browser controls, an Ayatana AppIndicator tray icon, the GTK folder
// chooser, and GLib's main loop as the UI loop. Only this host's sources
// include GTK. UI thread.
#pragma once

#include <string>

#include "kit/ui/host.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace kit::ui {

class GtkHost : public Host {
 public:
  GtkHost() = default;
  ~GtkHost() override;
  GtkHost(const GtkHost&) = delete;
  GtkHost& operator=(const GtkHost&) = delete;

  // Initialises GTK; false when no display can be opened.
  [[nodiscard]] static bool TryInit();

  bool headless() const override { return false; }
  std::unique_ptr<kit::MessageLoop> CreateMessageLoop() override;
  std::unique_ptr<HostWindow> CreateHostWindow(Window& window) override;
  std::unique_ptr<BrowserView> CreateBrowserView(HostWindow& parent) override;
  void SetBrowserDataFolder(const std::string& folder) override { browserDataFolder_ = folder; }
  std::unique_ptr<TrayIcon> CreateTrayIcon(const std::string& id) override;
  void PickFolder(HostWindow* owner, const std::string& title, FolderCallback done) override;

 private:
  // The one web context of the views: made with the first view, so the data
  // folder set before it applies.
  WebKitWebContext* BrowserContext();

  std::string browserDataFolder_;
  WebKitWebContext* browserContext_ = nullptr;
};

}  // namespace kit::ui
