// The senders against an in-process collector and attribution service: the
// bytes that arrive, what is sent at once and what waits for SendQueuedPost,
// records built on the worker thread from the values of that moment, and the
// transfer engine's statistics turned into records.
#include "telemetry/telemetry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "kit/base/framework_thread.h"
#include "kit/base/thread_manager.h"
#include "tests/support/fault_server.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/telemetry/telemetry_doubles.h"
#include "transfer/downloader.h"

namespace zrn::test {
namespace {

using namespace std::chrono_literals;

// Path of the collector endpoint that takes the posted records; each `Arrived` and `RequestsFor`
// call for track records uses it.
constexpr char kTrackPath[] = "track";
constexpr char kAdjustPath[] = "v1/adjust";
// Fields that every expected record carries. The bodies in this file are compared byte for byte,
// so these fields must sit between the same neighbours there.
constexpr char kStamp[] = R"j("event_date":"2024-05-01","event_time":"2024-05-01 13:45:09","game_id":"10064",)j";

// The worker thread (kit id 1) as the launcher runs it.
class WorkerThread : public kit::FrameworkThread {
 public:
  WorkerThread() : kit::FrameworkThread("worker") {}
  // Stops the thread before the base class is torn down, while the overridden `Cleanup` can still
  // run.
  ~WorkerThread() override { Stop(); }

 protected:
  // Runs on the new thread itself. Tasks posted to `kit::kThreadWorker` reach this loop from then
  // until `Cleanup`.
  void Init() override { kit::ThreadManager::RegisterThread(kit::kThreadWorker, loop()); }
  void Cleanup() override { kit::ThreadManager::UnregisterThread(kit::kThreadWorker); }
};

// Remembers on which kit thread the values were read.
class ThreadNotingSource : public FixedSource {
 public:
  // Notes the calling thread before it delegates. The test on building records reads this to prove
  // the values were fetched on the worker.
  telemetry::TelemetryValues Values() override {
    readOn = kit::ThreadManager::CurrentThreadId();
    return FixedSource::Values();
  }
  // -2 means "never read", and it stays so until `Values` is first called.
  std::atomic<int> readOn{-2};
};

class TelemetryDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The worker must run before `Initialize` is posted to it. The downloader is set up and shut
    // down only on that thread.
    ASSERT_TRUE(worker_.Start());
    config_.saveFolder = temp_.Join("save");
    config_.allowPlainHttp = true;  // the fault server speaks plain http
    // The token is part of the target, so the immediate test checks that it arrives unchanged.
    config_.trackUrl = server_.BaseUrl() + kTrackPath + "?token=deploymenttoken0123456789abcdef0";
    config_.attributionUrl = server_.BaseUrl() + kAdjustPath;
    config_.telemetry = &telemetry_;
    // The engine's clock is this counter, so the pause test can set the time at 5000.
    config_.tickSource = [this] { return tick_.load(); };
    OnWorker([this] { downloader_.Initialize(config_); });
  }
  void TearDown() override {
    OnWorker([this] { downloader_.Shutdown(); });
    worker_.Stop();
  }

  // Runs `task` on the worker thread and waits for it: every task posted
  // before it has run by then.
  void OnWorker(const std::function<void()>& task) {
    std::promise<void> done;
    // `done` is captured by reference. This is sound only because the wait below keeps this frame
    // alive until the task has run, or for at most 30 s.
    ASSERT_TRUE(kit::ThreadManager::PostTask(kit::kThreadWorker, [&] {
      task();
      done.set_value();
    }));
    ASSERT_EQ(done.get_future().wait_for(30s), std::future_status::ready);
  }

  // The next request of `path` (the count-th in all); fails the test when none comes.
  RecordedRequest Arrived(const std::string& path, size_t count) {
    EXPECT_TRUE(server_.WaitForRequests(path, count, 20s)) << path;
    const std::vector<RecordedRequest> requests = server_.RequestsFor(path);
    // If the wait timed out, an empty request is returned instead of indexing past the end. The
    // failure is already recorded above.
    return requests.size() >= count ? requests[count - 1] : RecordedRequest{};
  }

  void SendQueuedPost() {
    OnWorker([this] { downloader_.SendQueuedPost(); });
  }

  TempFolder temp_;
  FaultServer server_;
  WorkerThread worker_;
  ThreadNotingSource source_;
  // This must be declared before `telemetry_`, whose initializer takes it. `telemetry_` then owns
  // the object, and the raw pointer only lets tests change probe values.
  FixedProbes* probes_ = new FixedProbes;
  // This is declared before `telemetry_`, which keeps a reference to it. Members are destroyed in
  // reverse order, so the sender goes first.
  Downloader downloader_;
  telemetry::Telemetry telemetry_{source_, downloader_, std::unique_ptr<telemetry::SystemProbes>(probes_)};
  DownloaderConfig config_;
  std::atomic<uint32_t> tick_{0};
};

struct ImmediateCase {
  const char* name;
  // This calls exactly one sender method, which should post at once without `SendQueuedPost`.
  std::function<void(telemetry::TelemetrySender&)> send;
  // The exact expected body, including key order and spacing.
  std::string body;
};

class ImmediateTest : public TelemetryDeliveryTest, public ::testing::WithParamInterface<ImmediateCase> {};

TEST_P(ImmediateTest, PostedAtOnceToTheTrackAddress) {
  // There is no `SendQueuedPost` here, so the arrival proves the record was not queued.
  GetParam().send(telemetry_);
  const RecordedRequest request = Arrived(kTrackPath, 1);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/track?token=deploymenttoken0123456789abcdef0");
  EXPECT_EQ(request.contentType, "application/json; charset=UTF-8");
  EXPECT_EQ(request.body, GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ImmediateTest,
    ::testing::Values(
        ImmediateCase{"DetailWithoutFigures",
                      [](auto& t) { t.SendLauncherDetail("13", "0", "0", "0"); },
                      std::string(R"j({"action_id":"13","channel":"gid-42",)j"
                                  R"j("cpu":"Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz","download_game_version":"1_2_4",)j") +
                          kStamp +
                          R"j("game_version":"1_2_3","idfa":"c73c4054-3bfd-4699-a3ac-7c4decac8bb1","language":"de",)j"
                          R"j("log_type":"tkrolepclauncherdetail","system_type":"linux","system_ver":"6.1.0-18-amd64"})j"},
        ImmediateCase{"ExceptionRecord",
                      [](auto& t) { t.SendLauncherEvent("Fehler: Datei fehlt", "", "", "exception", "", true); },
                      std::string(R"j({"action_type":"exception","download_game_version":"1_2_5",)j") + kStamp +
                          R"j("game_version":"1_2_3","highest_speed":" 0.00KB",)j"
                          R"j("install_game_path":"/home/spieler/Zerathyn Game","install_launcher_path":true,)j"
                          R"j("ip":"192.168.1.20","language":"de","left_capacity":"12.50G","limit_speed":"4096",)j"
                          R"j("log_type":"tkrolepclauncher","lowest_speed":"93.13G","lowest_speed_location":"",)j"
                          R"j("pc_id":"zrnhost41522","print_info":"Fehler: Datei fehlt","size":"","speed":"","step":"",)j"
                          R"j("system":"Debian GNU/Linux 12 (bookworm)","system_language":"de"})j"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TelemetryDeliveryTest, AttributionIsAGetOfTheQuery) {
  // The probe's ipv4 is emptied. The expected query below carries no address field.
  probes_->ipv4.clear();
  telemetry_.SendAttribution("click_launch_start_open", "0", "0", "0");
  const RecordedRequest request = Arrived(kAdjustPath, 1);
  EXPECT_EQ(request.method, "GET");
  // Parentheses, spaces and the at sign of the CPU name come percent-encoded, as %28, %29, %20 and
  // %40.
  EXPECT_EQ(request.target,
            "/v1/adjust?activity_kind=pc_starter&uuid=c73c4054-3bfd-4699-a3ac-7c4decac8bb1&gid=gid-42"
            "&app_version=1_2_3&app_id=com.tallowmere.keld.pc.int&app_name=com.tallowmere.keld.pc.int"
            "&package_name=com.tallowmere.keld.pc.int&created_at=1714571109&store=pc&game_id=10064&language=de"
            "&os_version=6.1.0-18-amd64&event_name=click_launch_start_open"
            "&cpu_type=Intel%28R%29%20Core%28TM%29%20i5-8250U%20CPU%20%40%201.60GHz");
  // Attribution goes only to its own address, so it never posts to the track address.
  EXPECT_TRUE(server_.RequestsFor(kTrackPath).empty());
}

TEST_F(TelemetryDeliveryTest, QueuedRecordsLeaveOnePerSendQueuedPostInAddressOrder) {
  telemetry_.SendUiClick("community", "Reddit");
  telemetry_.SendSettingsEvent("", "1", 0, 2048);
  telemetry_.SendLauncherEvent("", "", "", "", "Install", false);
  // Another caller's record for an address that sorts before the track address.
  OnWorker([this] { downloader_.QueuePost("{}", server_.BaseUrl() + "a", false); });
  // `OnWorker` has returned, so every task posted earlier has run. The three records are queued,
  // not still pending, yet nothing has been sent.
  EXPECT_TRUE(server_.Requests().empty());

  SendQueuedPost();
  EXPECT_EQ(Arrived("a", 1).body, "{}");
  EXPECT_TRUE(server_.RequestsFor(kTrackPath).empty());

  // The track address has three records waiting. They leave one per call in the order they were
  // sent: click, then settings, then launcher.
  SendQueuedPost();
  EXPECT_EQ(Arrived(kTrackPath, 1).body,
            std::string(R"j({"action":"reddit",)j") + kStamp +
                R"j("log_type":"tkrolepcstarteruiclick","pc_id":"zrnhost41522","uitype":"community"})j");
  EXPECT_EQ(server_.RequestsFor(kTrackPath).size(), 1u);

  SendQueuedPost();
  EXPECT_EQ(Arrived(kTrackPath, 2).body,
            std::string(R"j({"close_set":"1",)j") + kStamp +
                R"j("install_speed_limit":"0","language":"de","log_type":"tkrolepcstartersetting",)j"
                R"j("pc_id":"zrnhost41522","pre_install_speed_limit":"2048"})j");

  SendQueuedPost();
  const std::string launcher = Arrived(kTrackPath, 3).body;
  EXPECT_NE(launcher.find(R"j("step":"install")j"), std::string::npos) << launcher;

  // The queue is empty, so the total stays at the four requests already seen.
  SendQueuedPost();  // nothing left
  EXPECT_EQ(server_.Requests().size(), 4u);
  OnWorker([this] { EXPECT_FALSE(downloader_.IsBusy()); });
}

TEST_F(TelemetryDeliveryTest, RecordsAreBuiltOnTheWorkerFromTheValuesOfThatMoment) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // This blocks the worker until `release`. The two sends below are therefore posted behind it,
  // and nothing is built yet.
  ASSERT_TRUE(kit::ThreadManager::PostTask(kit::kThreadWorker, [released] { released.wait(); }));

  telemetry_.SendSettingsEvent("", "", 0, 0);
  telemetry_.SendLauncherDetail("18", "", "", "");
  // Nothing was read on the calling thread, so a change made after the call
  // (here: the language switch the settings record reports) still shows.
  EXPECT_EQ(source_.valueReads, 0);
  source_.values.languageCode = "fr";
  release.set_value();

  // The detail record is posted at once, so it arrives without `SendQueuedPost`. It still shows
  // the language set after the call.
  EXPECT_NE(Arrived(kTrackPath, 1).body.find(R"j("language":"fr")j"), std::string::npos);
  EXPECT_EQ(source_.readOn.load(), kit::kThreadWorker);
  SendQueuedPost();
  // The settings record was queued, so it only arrives after the explicit send.
  EXPECT_NE(Arrived(kTrackPath, 2).body.find(R"j("log_type":"tkrolepcstartersetting")j"), std::string::npos);
}

TEST_F(TelemetryDeliveryTest, RecordsAfterTheSenderIsGoneAreDropped) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  ASSERT_TRUE(kit::ThreadManager::PostTask(kit::kThreadWorker, [released] { released.wait(); }));
  {
    // This sender is destroyed while its build task still waits behind the blocked worker task.
    telemetry::Telemetry shortLived(source_, downloader_, std::make_unique<FixedProbes>());
    shortLived.SendLauncherDetail("13", "0", "0", "0");
  }
  release.set_value();
  // An empty task flushes the worker queue. By now the dropped record's task has run, and the
  // empty check is meaningful.
  OnWorker([] {});
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(TelemetryDeliveryTest, PauseAndResumeStatisticsBecomeRecords) {
  OnWorker([this] {
    tick_ = 5000;
    // Pumping lets the engine take the new tick of 5000 before the statistics are fed.
    downloader_.Pump();  // the engine reads its clock
    downloader_.SetTotalBytes(314572800);
    // This is half of the 314572800 total, which leaves 157286400 bytes.
    downloader_.AddDownloaded(157286400);  // 150.00M
    downloader_.AddSpeedSample(1572864);   // 1.50M per second
    // One pause gives three records: a launcher record, a detail record with action 15, and an
    // attribution GET.
    downloader_.TogglePause();
  });
  const std::string launcher = Arrived(kTrackPath, 1).body;
  EXPECT_NE(launcher.find(R"j("action_type":"pause")j"), std::string::npos) << launcher;
  EXPECT_NE(launcher.find(R"j("highest_speed":" 1.50M")j"), std::string::npos) << launcher;
  EXPECT_NE(launcher.find(R"j("size":"150.00M","speed":" 1.50M")j"), std::string::npos) << launcher;
  const std::string detail = Arrived(kTrackPath, 2).body;
  EXPECT_NE(detail.find(R"j("action_id":"15")j"), std::string::npos) << detail;
  // 00:01:40 is 100 seconds. This matches the 157286400 bytes left at 1572864 bytes per second.
  EXPECT_NE(detail.find(R"j("download_time":"00:01:40")j"), std::string::npos) << detail;
  const std::string pause = Arrived(kAdjustPath, 1).target;
  EXPECT_NE(pause.find("&event_name=click_launch_pause_game&event_value1=%201.50M&event_value2=150.00M"
                       "&event_value3=00%3A01%3A40&cpu_type="),
            std::string::npos)
      << pause;

  OnWorker([this] { downloader_.TogglePause(); });  // resume
  const std::string resume = Arrived(kTrackPath, 3).body;
  EXPECT_NE(resume.find(R"j("action_id":"16")j"), std::string::npos) << resume;
  // The resume record has no speed field at all, not just an empty one.
  EXPECT_EQ(resume.find(R"j("speed")j"), std::string::npos) << resume;
  EXPECT_NE(Arrived(kAdjustPath, 2).target.find("&event_name=click_launch_continue_download_game&cpu_type="),
            std::string::npos);
}

}  // namespace
}  // namespace zrn::test
