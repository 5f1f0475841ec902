// What the telemetry records read from the launcher around them. The launcher
// context implements it; tests implement it with fixed values. Every call
// comes from the worker thread while a record is being built, so the values
// are those of that moment.
#pragma once

#include <cstdint>
#include <string>

namespace zrn::telemetry {

// The context values the records carry.
struct TelemetryValues {
  std::string languageCode;      // user settings' language code ("language")
  std::string uiLanguageCode;    // the UI kit's current language ("system_language")
  std::string gamePath;          // game folder ("install_game_path", "left_capacity")
  int32_t downloadSpeed = 0;     // the install speed cap in KB/s, on or off ("limit_speed")
  std::string installId;         // content of "gid.txt", empty without one
  std::string localGameVersion;  // installed game version
  std::string targetGameVersion; // version the server offers
  std::string remoteVersion;     // version of the last remote map
};

class TelemetrySource {
 public:
  virtual ~TelemetrySource() = default;

  [[nodiscard]] virtual TelemetryValues Values() = 0;
  // True when a pre-downloaded release newer than the installed one is
  // waiting: the pre-download version is not empty and comparing it with the
  // local and target versions says the candidate is newer (result 1).
  [[nodiscard]] virtual bool NewerPreDownloadWaiting() = 0;
  // The game-running probe (the game's instance lock is held elsewhere).
  [[nodiscard]] virtual bool GameRunning() = 0;
};

}  // namespace zrn::telemetry
