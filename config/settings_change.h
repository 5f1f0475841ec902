// Applying the settings window's result to the user settings: takes every
// field that differs, keeps the start-with-the-session entry in step, saves
// when anything changed, and says what the caller must pass on (speed caps to
// the transfer engine, the language switch, the settings telemetry record).
// UI thread.
#pragma once

#include <string>

#include "config/autostart_switch.h"
#include "config/user_settings.h"

namespace zrn {

struct SettingsChange {
  bool changed = false;
  bool languageChanged = false;
  bool downloadCapChanged = false;  // re-apply the cap of mode 0
  bool predlcCapChanged = false;    // re-apply the cap of mode 1
  // Telemetry texts: empty for settings that did not change.
  std::string autoStartText;  // "1" on, "0" off
  std::string closeText;      // "1" hide to tray, "2" exit
  int installSpeed = 0;       // downloadSpeed when downloadLimit, else 0
  int preInstallSpeed = 0;    // predlcSpeed when predlcLimit, else 0
};

// Applies `proposed` to `current`, writing `settingsFile` when anything
// changed. A failed autostart write leaves `automaticStart` false.
SettingsChange ApplyUserSettings(const UserSettings& proposed, UserSettings* current,
                                 const std::string& settingsFile, AutostartSwitch& autostart);

}  // namespace zrn
