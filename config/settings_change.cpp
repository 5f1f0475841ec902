/*
 * Compares a proposed settings record with the current one field by field, copies each difference,
 * and records in a SettingsChange what the caller must pass on. The file is saved once at the end,
 * and only if something changed. The two speed values in the result are recomputed on every call,
 * even when nothing changed.
 */
#include "config/settings_change.h"

namespace zrn {
namespace {

// Takes `proposed` into `field` when it differs; true when it did.
template <typename T>
bool Take(const T& proposed, T* field) {
  if (*field == proposed) return false;
  *field = proposed;
  return true;
}

// Sets the field first and reverts it to false if enabling fails, so the saved value matches what
// could be installed. The result of Disable is not checked.
void ApplyAutostart(bool wanted, UserSettings* current, AutostartSwitch& autostart) {
  current->automaticStart = wanted;
  if (wanted) {
    if (autostart.Enable() < 0) current->automaticStart = false;
  } else {
    autostart.Disable();
  }
}

}  // namespace

SettingsChange ApplyUserSettings(const UserSettings& proposed, UserSettings* current,
                                 const std::string& settingsFile, AutostartSwitch& autostart) {
  SettingsChange change;
  if (proposed.languageType != current->languageType) {
    current->SetLanguage(proposed.languageType);
    change.languageChanged = true;
    change.changed = true;
  }
  if (Take(proposed.gamePath, &current->gamePath)) change.changed = true;
  if (Take(proposed.closeToHide, &current->closeToHide)) {
    change.closeText = current->closeToHide ? "1" : "2";
    change.changed = true;
  }
  // Both take their value; either one marks the cap.
  const bool speed = Take(proposed.downloadSpeed, &current->downloadSpeed);
  const bool limit = Take(proposed.downloadLimit, &current->downloadLimit);
  if (speed || limit) change.downloadCapChanged = change.changed = true;
  const bool predlcSpeed = Take(proposed.predlcSpeed, &current->predlcSpeed);
  const bool predlcLimit = Take(proposed.predlcLimit, &current->predlcLimit);
  if (predlcSpeed || predlcLimit) change.predlcCapChanged = change.changed = true;
  if (Take(proposed.downloadWhilePlaying, &current->downloadWhilePlaying)) change.changed = true;
  if (proposed.automaticStart != current->automaticStart) {
    ApplyAutostart(proposed.automaticStart, current, autostart);
    change.autoStartText = current->automaticStart ? "1" : "0";
    change.changed = true;
  }
  if (change.changed) current->Save(settingsFile);
  // When downloadLimit is false the reported cap is 0 whatever downloadSpeed holds. For example,
  // speed 500 with the limit off gives 0.
  change.installSpeed = current->downloadLimit ? current->downloadSpeed : 0;
  change.preInstallSpeed = current->predlcLimit ? current->predlcSpeed : 0;
  return change;
}

}  // namespace zrn
