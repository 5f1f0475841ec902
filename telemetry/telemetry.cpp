/*
 * Takes telemetry calls from any thread, copies their arguments into a task, and runs that task on
 * the worker thread. There RecordBuilder builds the record and the Downloader posts it. The weak
 * callback drops a task that runs after this object is gone. The TransferTelemetry hooks only
 * rearrange their arguments into the same sender calls.
 */
#include "telemetry/telemetry.h"

#include <utility>

#include "kit/base/thread_check.h"
#include "kit/base/thread_manager.h"
#include "transfer/downloader.h"

namespace zrn::telemetry {

Telemetry::Telemetry(TelemetrySource& source, Downloader& downloader, std::unique_ptr<SystemProbes> probes)
    : downloader_(downloader), probes_(std::move(probes)), builder_(source, *probes_, downloader) {}

void Telemetry::OnWorker(std::function<void()> task) {
  // The weak callback keeps a task that outlives this object from touching builder_ or
  // downloader_.
  kit::ThreadManager::PostTask(kit::kThreadWorker, ToWeakCallback(std::move(task)));
}

void Telemetry::Deliver(const std::string& body, bool sendNow) {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  downloader_.QueuePost(body, downloader_.trackAddress(), sendNow);
}

void Telemetry::SendUiClick(const std::string& uitype, const std::string& action) {
  // The lambdas capture their strings by value, so the callers' strings may be gone before the
  // task runs. UI clicks and settings are queued, while detail records are sent at once.
  OnWorker([this, uitype, action] { Deliver(builder_.UiClick(uitype, action), false); });
}

void Telemetry::SendLauncherDetail(const std::string& actionId, const std::string& speed, const std::string& size,
                                   const std::string& downloadTime) {
  OnWorker([this, actionId, speed, size, downloadTime] {
    Deliver(builder_.LauncherDetail(actionId, speed, size, downloadTime), true);
  });
}

void Telemetry::SendLauncherEvent(const std::string& printInfo, const std::string& speed, const std::string& size,
                                  const std::string& actionType, const std::string& step, bool sendNow) {
  OnWorker([this, printInfo, speed, size, actionType, step, sendNow] {
    Deliver(builder_.Launcher(printInfo, speed, size, actionType, step), sendNow);
  });
}

void Telemetry::SendSettingsEvent(const std::string& autoStart, const std::string& close, int32_t installSpeed,
                                  int32_t preInstallSpeed) {
  OnWorker([this, autoStart, close, installSpeed, preInstallSpeed] {
    Deliver(builder_.Settings(autoStart, close, installSpeed, preInstallSpeed), false);
  });
}

void Telemetry::SendAttribution(const std::string& eventName, const std::string& value1, const std::string& value2,
                                const std::string& value3) {
  OnWorker([this, eventName, value1, value2, value3] {
    // Attribution bypasses Deliver because it goes to the attribution address, not the track
    // address, and it is always sent at once.
    ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
    downloader_.QueuePost(builder_.AttributionQuery(eventName, value1, value2, value3),
                          downloader_.attributionAddress(), true);
  });
}

void Telemetry::SendLauncherRecord(const std::string& speed, const std::string& size, const std::string& tag) {
  // The tag becomes the action type. With an empty step the record is never a pre-install one, so
  // it carries no install-play member.
  SendLauncherEvent("", speed, size, tag, "", true);
}

void Telemetry::SendDetailRecord(const std::string& actionId, const std::string& speed, const std::string& size,
                                 const std::string& duration) {
  SendLauncherDetail(actionId, speed, size, duration);
}

void Telemetry::SendAttributionEvent(const std::string& eventName, const std::string& speed, const std::string& size,
                                     const std::string& duration) {
  // Speed, size and duration become the event's three values, which are sent only for event names
  // listed as carrying figures.
  SendAttribution(eventName, speed, size, duration);
}

}  // namespace zrn::telemetry
