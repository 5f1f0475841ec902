// Where the launcher context forwards its telemetry senders. The telemetry
// subsystem implements it (its senders post to the worker thread and return
// at once); until one is registered the reports are not sent. Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace zrn {

class TelemetrySink {
 public:
  virtual ~TelemetrySink() = default;
  virtual void SendUiClick(const std::string& uitype, const std::string& action) = 0;
  virtual void SendLauncherDetail(const std::string& actionId, const std::string& speed, const std::string& size,
                                  const std::string& downloadTime) = 0;
  virtual void SendLauncherEvent(const std::string& printInfo, const std::string& speed, const std::string& size,
                                 const std::string& actionType, const std::string& step, bool sendNow) = 0;
  virtual void SendSettingsEvent(const std::string& autoStart, const std::string& closeText,
                                 int32_t installSpeedLimit, int32_t preInstallSpeedLimit) = 0;
  virtual void SendAttribution(const std::string& eventName, const std::string& value1, const std::string& value2,
                               const std::string& value3) = 0;
};

}  // namespace zrn
