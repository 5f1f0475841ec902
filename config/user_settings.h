// The player's settings, kept in "EnvConfig.json" of the save folder. A plain
// value record: the launcher context owns one, the settings window edits a
// copy. Owned by the UI thread.
#pragma once

#include <string>

#include "config/config_names.h"
#include "config/playing_mode.h"

namespace zrn {

struct UserSettings {
  int languageType = 0;
  std::string gamePath;  // game install folder, no trailing separator
  bool closeToHide = false;
  bool downloadLimit = false;
  int downloadSpeed = kDefaultSpeedCap;  // KB/s
  bool predlcLimit = false;
  int predlcSpeed = kDefaultSpeedCap;  // KB/s
  bool automaticStart = false;
  PlayingMode downloadWhilePlaying = kDefaultPlayingMode;
  std::string languageCode = "en";  // derived from languageType, never stored

  // Reads the settings file. False when it cannot be read, is not valid JSON
  // or its top level is not an object; then nothing changed. Otherwise each
  // member present with the expected type overwrites its field and any other
  // member is ignored ("downloadWhilePlaying" must name a mode).
  // `languageCode` is not touched.
  [[nodiscard]] bool Load(const std::string& file);

  // Writes all nine members (tab indentation, names in order), replacing the
  // file atomically; the eight older members keep their bytes. False on failure; callers may ignore it.
  bool Save(const std::string& file) const;

  // Sets `languageType` and its code ("en" outside the table).
  void SetLanguage(int index);

  bool operator==(const UserSettings&) const = default;
};

}  // namespace zrn
