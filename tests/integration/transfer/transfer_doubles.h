// Recording stand-ins for the Downloader's collaborators, a fixture that owns
// a Downloader on the test thread (registered as the worker), and seeded data.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "kit/base/plain_message_loop.h"
#include "kit/base/thread_manager.h"
#include "tests/support/temp_folder.h"
#include "transfer/downloader.h"

namespace zrn::test {

// One recorded NotifyUi call. The defaulted == lets tests compare whole vectors of them.
struct UiMessage {
  uint32_t message;
  int64_t wParam;
  int64_t lParam;
  bool operator==(const UiMessage&) const = default;
};

// Keeps every notification in call order. Only() returns those with one message id, order kept.
class RecordingUi : public UiNotifier {
 public:
  void NotifyUi(uint32_t message, int64_t wParam, int64_t lParam) override {
    messages.push_back({message, wParam, lParam});
  }
  [[nodiscard]] std::vector<UiMessage> Only(uint32_t message) const {
    std::vector<UiMessage> picked;
    for (const UiMessage& m : messages) {
      if (m.message == message) picked.push_back(m);
    }
    return picked;
  }
  std::vector<UiMessage> messages;
};

// Mode 0 reads `update` and every other mode reads `preDownload`. Tests assign the fields
// directly, before Initialize or before ApplySpeedLimit.
class FixedSettings : public TransferSettings {
 public:
  SpeedLimit SpeedLimitFor(int32_t mode) const override { return mode == 0 ? update : preDownload; }
  bool UseWebExtraParam() const override { return webExtraParam; }
  SpeedLimit update;
  SpeedLimit preDownload;
  bool webExtraParam = false;
};

// Flattens each call into one "|"-joined string prefixed with its kind (launcher, detail, event),
// so a test compares a whole record as one string.
class RecordingTelemetry : public TransferTelemetry {
 public:
  void SendLauncherRecord(const std::string& speed, const std::string& size, const std::string& tag) override {
    records.push_back("launcher|" + speed + "|" + size + "|" + tag);
  }
  void SendDetailRecord(const std::string& action, const std::string& speed, const std::string& size,
                        const std::string& duration) override {
    records.push_back("detail|" + action + "|" + speed + "|" + size + "|" + duration);
  }
  void SendAttributionEvent(const std::string& event, const std::string& speed, const std::string& size,
                            const std::string& duration) override {
    records.push_back("event|" + event + "|" + speed + "|" + size + "|" + duration);
  }
  std::vector<std::string> records;
};

struct Outcome {
  int32_t id;
  int32_t code;
  std::string path;
  std::string message;
};

// Bytes of a seeded generator: the same seed gives the same data.
inline std::string SeededBytes(size_t size, uint32_t seed) {
  // Keeps the low 8 bits of each mt19937 draw. The same size and seed always rebuild the same
  // bytes, so expected contents and MD5s can be computed again.
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xff);
  return bytes;
}

// SetUp registers the test thread as the worker and fills config_ but does not initialize.
// Subclasses adjust config_ and then call Initialize themselves.
class DownloaderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::ThreadManager::RegisterThread(kit::kThreadWorker, &loop_);
    config_.saveFolder = temp_.Join("save");
    config_.allowPlainHttp = true;  // the fault server speaks plain http
    config_.ui = &ui_;
    config_.settings = &settings_;
    config_.telemetry = &telemetry_;
    // Each read adds tickStep_ first. With the default step 0 the clock stays at 5000; with 1000
    // it reads 6000, 7000, and so on.
    config_.tickSource = [this] { return tick_ += tickStep_; };
  }
  void TearDown() override {
    // Shutdown runs while the test thread is still registered as the worker.
    downloader_.Shutdown();
    kit::ThreadManager::UnregisterThread(kit::kThreadWorker);
  }

  void Initialize() { downloader_.Initialize(config_); }

  // Appends every completion to outcomes_, which PumpUntilOutcomes counts.
  DoneCallback Record() {
    return [this](int32_t id, int32_t code, const std::string& path, const std::string& message) {
      outcomes_.push_back({id, code, path, message});
    };
  }

  // Pumps until `done` holds; false after `limit` (a deadline, not a timing).
  bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    // done is checked before each Pump on this thread, so a condition that already holds returns
    // true without pumping.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      downloader_.Pump();
    }
    return true;
  }
  bool PumpUntilOutcomes(size_t count) {
    return PumpUntil([&] { return outcomes_.size() >= count; });
  }
  bool PumpUntilIdle() {
    return PumpUntil([&] { return !downloader_.IsBusy(); });
  }

  // Reads dltrace.log from the save folder set in SetUp.
  std::string Trace() const { return temp_.ReadFile("save/dltrace.log"); }

  kit::PlainMessageLoop loop_;
  TempFolder temp_;
  RecordingUi ui_;
  FixedSettings settings_;
  RecordingTelemetry telemetry_;
  DownloaderConfig config_;
  uint32_t tick_ = 5000;
  uint32_t tickStep_ = 0;  // added at every tick read; 1000 makes every pass a new second
  std::vector<Outcome> outcomes_;
  // Declared last, so it is destroyed first, before the loop and the recording collaborators whose
  // addresses config_ holds.
  Downloader downloader_;
};

}  // namespace zrn::test
