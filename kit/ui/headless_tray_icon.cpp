/*
 * Simulates the user choosing tray menu items and tray-host availability changes, calling the
 * stored handlers as a real host would.
 */
#include "kit/ui/headless_tray_icon.h"

#include <algorithm>

namespace kit::ui {

bool HeadlessTrayIcon::Choose(uint32_t command) {
  // Only commands in the current menu count; an unlisted command calls no handler.
  bool listed = std::any_of(items_.begin(), items_.end(), [command](const auto& i) { return i.command == command; });
  if (!listed) return false;
  if (onCommand_) onCommand_(command);
  return true;
}

void HeadlessTrayIcon::SetAvailable(bool available) {
  // Setting the same value again does not notify the availability handler.
  if (available == available_) return;
  available_ = available;
  if (onAvailability_) onAvailability_(available);
}

// With an empty menu this returns false without calling any handler.
bool HeadlessTrayIcon::Activate() { return !items_.empty() && Choose(items_.front().command); }

}  // namespace kit::ui
