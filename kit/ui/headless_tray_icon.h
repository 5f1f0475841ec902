// The headless host's tray icon: records its icon, tooltip and menu; tests
// choose items through it. Reports no tray (available() false) unless told
// by SetAvailable, which tells the availability handler as a host would.
#pragma once

#include "kit/ui/tray_icon.h"

namespace kit::ui {

class HeadlessTrayIcon : public TrayIcon {
 public:
  void SetIconFile(const std::string& pngPath) override { iconFile_ = pngPath; }
  void SetToolTip(const std::string& text) override { toolTip_ = text; }
  void SetMenu(const std::vector<TrayMenuItem>& items) override { items_ = items; }
  void SetCommandHandler(CommandHandler handler) override { onCommand_ = std::move(handler); }
  void SetAvailabilityHandler(AvailabilityHandler handler) override { onAvailability_ = std::move(handler); }
  bool available() const override { return available_; }

  void SetAvailable(bool available);

  const std::vector<TrayMenuItem>& items() const { return items_; }
  const std::string& iconFile() const { return iconFile_; }
  // Chooses the menu item `command`; false when the menu lacks it.
  bool Choose(uint32_t command);
  // The icon itself activated: chooses the first item.
  bool Activate();

 private:
  std::string iconFile_;
  std::string toolTip_;
  std::vector<TrayMenuItem> items_;
  CommandHandler onCommand_;
  AvailabilityHandler onAvailability_;
  bool available_ = false;
};

}  // namespace kit::ui
