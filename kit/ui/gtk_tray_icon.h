// The GTK host's tray icon: an Ayatana AppIndicator with a GtkMenu. Whether
// a tray host exists comes from the StatusNotifier watcher on the session
// bus; without one the icon does nothing visible and available() is false.
#pragma once

#include <string>
#include <vector>

#include "kit/ui/tray_host_watcher.h"
#include "kit/ui/tray_icon.h"

typedef struct _AppIndicator AppIndicator;
typedef struct _GtkWidget GtkWidget;

namespace kit::ui {

class GtkTrayIcon : public TrayIcon {
 public:
  explicit GtkTrayIcon(const std::string& id);
  ~GtkTrayIcon() override;

  void SetIconFile(const std::string& pngPath) override;
  void SetToolTip(const std::string& text) override;
  void SetMenu(const std::vector<TrayMenuItem>& items) override;
  void SetCommandHandler(CommandHandler handler) override { onCommand_ = std::move(handler); }
  void SetAvailabilityHandler(AvailabilityHandler handler) override { onAvailability_ = std::move(handler); }
  bool available() const override { return hostWatcher_.present(); }

 private:
  AppIndicator* indicator_;
  GtkWidget* menu_ = nullptr;
  CommandHandler onCommand_;
  AvailabilityHandler onAvailability_;
  TrayHostWatcher hostWatcher_;
};

}  // namespace kit::ui
