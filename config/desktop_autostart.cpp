/*
 * Connects AutostartSwitch to the platform autostart calls, supplying the entry name and desktop
 * identity.
 */
#include "config/desktop_autostart.h"

#include "config/config_names.h"
#include "platform/autostart.h"

namespace zrn {

int DesktopAutostart::Enable() {
  // An empty program path fails without calling the platform.
  if (program_.empty()) return -1;
  return platform::SetAutostart(kAutostartName, program_, {kDesktopDisplayName, kDesktopAppId, kDesktopAppId});
}

void DesktopAutostart::Disable() { platform::RemoveAutostart(kAutostartName); }

}  // namespace zrn
