// The start-up of the local records, run once by the launcher context on the
// UI thread before the UI kit starts: save folder, user settings (first-run
// defaults when unreadable), install record, install id, default game folder,
// command-line language and language normalisation.
#pragma once

#include <functional>
#include <string>

#include "config/install_record.h"
#include "config/user_settings.h"

namespace zrn {

struct SettingsStartupInput {
  std::string launcherFolder;        // folder of the executable
  std::string saveFolder;            // where "EnvConfig.json" and "Log.json" live
  std::string languageOverride;      // "set_language" code; empty: none
  std::function<int()> localeLanguage;  // asked only when no settings could be read
};

struct SettingsStartupFlags {
  bool firstRun = false;        // no settings file could be read
  bool askCloseAction = false;  // the close button asks once what to do
};

// Fills the three records and returns the first-run flags. Rewrites
// "EnvConfig.json" / "Log.json" only when they could not be read; write
// failures leave the values in memory for this run.
SettingsStartupFlags RunSettingsStartup(const SettingsStartupInput& input, UserSettings* settings,
                                        InstallRecord* record, std::string* installId);

// The game folder for a first start: the launcher folder itself (no trailing
// separator) when "ZERATHYN.exe" is readable there, else its "Zerathyn Game".
[[nodiscard]] std::string DefaultGamePath(const std::string& launcherFolder);

// The whole content of "gid.txt" from the save folder, else from "save"
// inside the game folder; empty when neither can be read.
[[nodiscard]] std::string ReadInstallId(const std::string& saveFolder, const std::string& gamePath);

}  // namespace zrn
