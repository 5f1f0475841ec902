// The GTK3 host: undecorated GTK windows with a drawing area, WebKitGTK views
// over browser controls, an Ayatana AppIndicator tray icon, the GTK folder
// chooser, and GLib's main loop as the UI loop. Only this host's sources
// include GTK. UI thread.
#pragma once

#include <string>

#include "kit/ui/host.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _GTlsDatabase GTlsDatabase;

namespace kit::ui {

struct WebKitLibrary;

class GtkHost : public Host {
 public:
  GtkHost() = default;
  ~GtkHost() override;
  GtkHost(const GtkHost&) = delete;
  GtkHost& operator=(const GtkHost&) = delete;

  // Initialises GTK; false when no display can be opened. A non-empty
  // `applicationId` names the program to the desktop (X WM_CLASS, both parts,
  // and the Wayland app id), matching its desktop entry.
  [[nodiscard]] static bool TryInit(const std::string& applicationId = "");

  bool headless() const override { return false; }
  std::unique_ptr<kit::MessageLoop> CreateMessageLoop() override;
  std::unique_ptr<HostWindow> CreateHostWindow(Window& window) override;
  std::unique_ptr<BrowserView> CreateBrowserView(HostWindow& parent) override;
  void SetBrowserDataFolder(const std::string& folder) override { browserDataFolder_ = folder; }
  void SetBrowserCaFile(const std::string& file) override { browserCaFile_ = file; }
  std::unique_ptr<TrayIcon> CreateTrayIcon(const std::string& id) override;
  void PickFolder(HostWindow* owner, const std::string& title, FolderCallback done) override;

 private:
  // The one web context of the views: made with the first view, so the data
  // folder set before it applies.
  WebKitWebContext* BrowserContext(const WebKitLibrary& webkit);
  // The authorities of the CA file, read with the first view; null without one.
  GTlsDatabase* BrowserAuthorities();

  std::string browserDataFolder_;
  std::string browserCaFile_;
  WebKitWebContext* browserContext_ = nullptr;
  GTlsDatabase* browserAuthorities_ = nullptr;
  bool authoritiesRead_ = false;
};

}  // namespace kit::ui
