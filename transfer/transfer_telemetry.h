// The statistics records the transfer engine reports; the telemetry senders
// implement it (they post to the worker thread and return at once). Texts are
// the size, speed and duration texts of the engine's statistics.
#pragma once

#include <string>

namespace zrn {

class TransferTelemetry {
 public:
  virtual ~TransferTelemetry() = default;
  // The launcher record: speed text, size text and a tag ("pause", "done").
  virtual void SendLauncherRecord(const std::string& speed, const std::string& size, const std::string& tag) = 0;
  // The detail record of an action ("15" pause, "16" continue, "17", "22").
  virtual void SendDetailRecord(const std::string& actionId, const std::string& speed, const std::string& size,
                                const std::string& duration) = 0;
  // The attribution event of that action.
  virtual void SendAttributionEvent(const std::string& eventName, const std::string& speed,
                                    const std::string& size, const std::string& duration) = 0;
};

}  // namespace zrn
