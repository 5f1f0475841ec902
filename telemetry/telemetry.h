// The telemetry senders: each operation copies its arguments into a task for
// the worker thread and returns at once; the task builds the record there
// (RecordBuilder) and hands it to the Downloader's posts, to the track
// address (the configured "TrackURL" or the build's collector address) or to
// the attribution address. It is also the Downloader's statistics hook, so
// pause and finish statistics become launcher, detail and attribution
// records. Records whose task finds no worker thread, or runs after this
// object is gone, are dropped.
// Thread: any thread calls; records are built and sent on the worker thread.
// Destroy it on the worker thread or after the worker has stopped.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kit/base/weak_callback.h"
#include "telemetry/record_builder.h"
#include "telemetry/system_probes.h"
#include "telemetry/telemetry_sender.h"
#include "telemetry/telemetry_source.h"
#include "transfer/transfer_telemetry.h"

namespace zrn {
class Downloader;
}

namespace zrn::telemetry {

class Telemetry : public TelemetrySender, public TransferTelemetry, public kit::SupportWeakCallback {
 public:
  Telemetry(TelemetrySource& source, Downloader& downloader,
            std::unique_ptr<SystemProbes> probes = std::make_unique<SystemProbes>());

  // TelemetrySender.
  void SendUiClick(const std::string& uitype, const std::string& action) override;
  void SendLauncherDetail(const std::string& actionId, const std::string& speed, const std::string& size,
                          const std::string& downloadTime) override;
  void SendLauncherEvent(const std::string& printInfo, const std::string& speed, const std::string& size,
                         const std::string& actionType, const std::string& step, bool sendNow) override;
  void SendSettingsEvent(const std::string& autoStart, const std::string& close, int32_t installSpeed,
                         int32_t preInstallSpeed) override;
  void SendAttribution(const std::string& eventName, const std::string& value1, const std::string& value2,
                       const std::string& value3) override;

  // TransferTelemetry: the statistics of pauses and finished downloads.
  void SendLauncherRecord(const std::string& speed, const std::string& size, const std::string& tag) override;
  void SendDetailRecord(const std::string& actionId, const std::string& speed, const std::string& size,
                        const std::string& duration) override;
  void SendAttributionEvent(const std::string& eventName, const std::string& speed, const std::string& size,
                            const std::string& duration) override;

 private:
  // Runs `task` on the worker thread while this object lives.
  void OnWorker(std::function<void()> task);
  // Posts `body` to the track address, now or into its queue.
  void Deliver(const std::string& body, bool sendNow);

  Downloader& downloader_;
  std::unique_ptr<SystemProbes> probes_;
  RecordBuilder builder_;
};

}  // namespace zrn::telemetry
