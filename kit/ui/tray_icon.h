// The notification-area icon with its popup menu. Owned by the window that
// made it, UI thread. Where the desktop has no tray the icon quietly does
// nothing and available() is false; a tray host may come and go while the
// launcher runs, and the availability handler hears of each change.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit::ui {

struct TrayMenuItem {
  uint32_t command = 0;
  std::string text;
};

class TrayIcon {
 public:
  using CommandHandler = std::function<void(uint32_t command)>;

  virtual ~TrayIcon() = default;
  virtual void SetIconFile(const std::string& pngPath) = 0;
  virtual void SetToolTip(const std::string& text) = 0;
  // The popup menu; its first item is also what activating the icon itself
  // (secondary click) chooses.
  virtual void SetMenu(const std::vector<TrayMenuItem>& items) = 0;
  // A menu item chosen.
  virtual void SetCommandHandler(CommandHandler handler) = 0;
  // The tray host appeared (true) or vanished (false).
  using AvailabilityHandler = std::function<void(bool available)>;
  virtual void SetAvailabilityHandler(AvailabilityHandler handler) = 0;
  [[nodiscard]] virtual bool available() const = 0;
};

}  // namespace kit::ui
