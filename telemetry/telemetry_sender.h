// The five telemetry operations as the launcher's other parts call them.
// Each may be called from the UI or the worker thread and returns at once:
// the record is built later on the worker thread from the values of that
// moment. Arguments are UTF-8 texts. `Telemetry` implements it; tests of the
// callers implement it with a recording double.
#pragma once

#include <cstdint>
#include <string>

namespace zrn::telemetry {

class TelemetrySender {
 public:
  virtual ~TelemetrySender() = default;

  // UI-click record, queued.
  virtual void SendUiClick(const std::string& uitype, const std::string& action) = 0;
  // Launcher-detail record, sent at once.
  virtual void SendLauncherDetail(const std::string& actionId, const std::string& speed, const std::string& size,
                                  const std::string& downloadTime) = 0;
  // Launcher record, sent at once when `sendNow`, else queued.
  virtual void SendLauncherEvent(const std::string& printInfo, const std::string& speed, const std::string& size,
                                 const std::string& actionType, const std::string& step, bool sendNow) = 0;
  // Settings record, queued. Empty texts leave their members out.
  virtual void SendSettingsEvent(const std::string& autoStart, const std::string& close, int32_t installSpeed,
                                 int32_t preInstallSpeed) = 0;
  // Install-attribution event, sent at once.
  virtual void SendAttribution(const std::string& eventName, const std::string& value1, const std::string& value2,
                               const std::string& value3) = 0;
};

}  // namespace zrn::telemetry
