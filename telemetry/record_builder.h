// Builds the four collector records and the install-attribution query from
// the launcher's values, the system probes and the transfer statistics as
// they are at the moment of the call, already in their wire form.
// Thread: the worker thread (it reads the worker's context values and the
// Downloader's statistics without a lock).
#pragma once

#include <cstdint>
#include <string>

#include "telemetry/system_probes.h"
#include "telemetry/telemetry_source.h"

namespace Json {
class Value;
}

namespace zrn {
class Downloader;
}

namespace zrn::telemetry {

class RecordBuilder {
 public:
  RecordBuilder(TelemetrySource& source, SystemProbes& probes, const Downloader& downloader)
      : source_(source), probes_(probes), downloader_(downloader) {}

  [[nodiscard]] std::string UiClick(const std::string& uitype, const std::string& action);
  // "speed", "size" and "download_time" only for the action ids "15", "17", "22".
  [[nodiscard]] std::string LauncherDetail(const std::string& actionId, const std::string& speed,
                                           const std::string& size, const std::string& downloadTime);
  // With the pre-install check when the lower-cased step is "pre_install".
  [[nodiscard]] std::string Launcher(const std::string& printInfo, const std::string& speed,
                                     const std::string& size, const std::string& actionType,
                                     const std::string& step);
  // "if_autostart" and "close_set" only when their texts are not empty.
  [[nodiscard]] std::string Settings(const std::string& autoStart, const std::string& close, int32_t installSpeed,
                                     int32_t preInstallSpeed);
  // The attribution query (values percent-encoded, never ending with "&").
  [[nodiscard]] std::string AttributionQuery(const std::string& eventName, const std::string& value1,
                                             const std::string& value2, const std::string& value3);

 private:
  // A record holding "log_type", "game_id", "event_date" and "event_time".
  [[nodiscard]] Json::Value CommonRecord(const char* logType);
  // "-1", "0" or "1" for a pre-install launcher record.
  [[nodiscard]] std::string InstallPlayText(bool gameStart);

  TelemetrySource& source_;
  SystemProbes& probes_;
  const Downloader& downloader_;
};

}  // namespace zrn::telemetry
