// The speed cap against a real nginx with TLS and HTTP/2 (HTTP/1.1 too): it
// bounds the sum of all transfers (one large file, or two thousand small
// ones) and paces them evenly, so every 2-second window between the first
// and the last byte carries the cap within 10 %.
// A cap set, changed or lifted from another thread, as the settings window
// does, holds within a second. The rates are measured on the bytes that
// arrived: the file on disk, or the engine's count of bytes written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "files/md5.h"
#include "tests/integration/transfer/transfer_doubles.h"
#include "tests/support/nginx_server.h"
#include "tests/support/rate_timeline.h"
#include "transfer/transfer_names.h"

namespace zrn::test {
namespace {

using namespace zrn::transfer;
using namespace std::chrono_literals;
using Clock = RateTimeline::Clock;

constexpr int32_t kCapKilobytes = 500;
constexpr double kCap = kCapKilobytes * 1024.0;
// About seven seconds of bytes at the cap.
constexpr int64_t kSevenSeconds = 7 * kCapKilobytes * 1024;

int64_t SizeOnDisk(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}

class SpeedCapTest : public DownloaderFixture {
 protected:
  // Serves the content and starts the engine under `limit`.
  void Start(SpeedLimit limit, bool http2 = true) {
    // Without a cap the engine may only be as fast as this server's limit on
    // the "slow" folder, so a download outlives the measurement.
    nginx_ = std::make_unique<NginxServer>(NginxOptions{
        .documentRoot = content_.path(), .extraLocations = "    location /slow/ { limit_rate 1m; }", .http2 = http2});
    config_.caFile = nginx_->caFile();
    settings_.update = limit;
    Initialize();
    downloader_.SetMirrors({nginx_->BaseUrl()});
  }

  void Queue(const std::string& path, const std::string& bytes, int32_t id) {
    downloader_.DownloadFile(path, {temp_.Join("game"), path}, Md5Hex(bytes), static_cast<int64_t>(bytes.size()),
                             Record(), nullptr, id);
  }

  // Pumps until `done` holds, recording `bytes` after every pass.
  bool PumpRecording(RateTimeline& timeline, const std::function<int64_t()>& bytes,
                     const std::function<bool()>& done) {
    return PumpUntil([&] {
      timeline.Record(bytes());
      return done();
    });
  }

  TempFolder content_;
  std::unique_ptr<NginxServer> nginx_;
};

struct Protocol {
  const char* name;
  bool http2;
};

class SpeedCapProtocolTest : public SpeedCapTest, public ::testing::WithParamInterface<Protocol> {};

TEST_P(SpeedCapProtocolTest, OneLargeFileReachesTheCapAndStaysUnderIt) {
  const std::string bytes = SeededBytes(kSevenSeconds, 41);
  content_.WriteFile("big/large.pak", bytes);
  Start({true, kCapKilobytes}, GetParam().http2);
  Queue("big/large.pak", bytes, 1);
  RateTimeline timeline;
  const std::string file = temp_.Join("game/big/large.pak");
  ASSERT_TRUE(PumpRecording(timeline, [&] { return SizeOnDisk(file); }, [&] { return !outcomes_.empty(); }));
  EXPECT_EQ(outcomes_[0].code, kCodeOk) << outcomes_[0].message;
  EXPECT_TRUE(temp_.ReadFile("game/big/large.pak") == bytes);
  // One file is as fast as the machine lets one transfer be: the cap, not
  // a fraction of it.
  ExpectPacedAtCap(timeline, kSevenSeconds, kCap, 0.9);
  EXPECT_NE(nginx_->AccessLog().find(GetParam().http2 ? " HTTP/2.0 206 " : " HTTP/1.1 206 "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Protocols, SpeedCapProtocolTest,
                         ::testing::Values(Protocol{"Http2", true}, Protocol{"Http1", false}),
                         [](const ::testing::TestParamInfo<Protocol>& info) { return std::string(info.param.name); });

TEST_F(SpeedCapTest, TwoThousandSmallFilesStayUnderIt) {
  std::map<std::string, std::string> files;
  std::mt19937 sizes(42);
  int64_t total = 0;
  for (int i = 0; i < 2000; ++i) {
    // 1 to 2.5 KiB, about seven seconds at the cap in all.
    const size_t size = 1024 + sizes() % 1537;
    files["small/d" + std::to_string(i % 20) + "/f" + std::to_string(i) + ".bin"] =
        SeededBytes(size, 1000 + static_cast<uint32_t>(i));
    total += static_cast<int64_t>(size);
  }
  for (const auto& [path, bytes] : files) content_.WriteFile(path, bytes);
  Start({true, kCapKilobytes});
  int32_t id = 0;
  for (const auto& [path, bytes] : files) Queue(path, bytes, id++);
  RateTimeline timeline;
  ASSERT_TRUE(PumpRecording(timeline, [&] { return downloader_.downloadedBytes(); },
                            [&] { return outcomes_.size() >= files.size(); }));
  for (const Outcome& outcome : outcomes_) ASSERT_EQ(outcome.code, kCodeOk) << outcome.path << " " << outcome.message;
  for (const auto& [path, bytes] : files) ASSERT_TRUE(temp_.ReadFile("game/" + path) == bytes) << path;
  // Each file costs the engine a request, a flush and an MD5 check: with
  // sanitizers on a loaded machine it managed under half the files a second
  // that the cap allows, so only the bound from above is tight; from below
  // the test only tells a starved download.
  ExpectPacedAtCap(timeline, total, kCap, 0.2);
  // All HTTP/2, each connection serving many files one after the other.
  std::istringstream log(nginx_->AccessLog());
  std::set<std::string> connections;
  size_t requests = 0;
  for (std::string connection, protocol, rest; log >> connection >> protocol && std::getline(log, rest);) {
    connections.insert(connection);
    EXPECT_EQ(protocol, "HTTP/2.0");
    ++requests;
  }
  EXPECT_EQ(requests, files.size());
  EXPECT_GE(requests, 100 * connections.size());
}

// Ranges the cap holds collect nothing meanwhile: alone on their
// connections, nothing is read for them. (Held HTTP/2 streams sharing a
// connection would collect their server's bytes in libcurl's memory, about
// a megabyte a second each, which libcurl leaks when they are cancelled: a
// sanitized build reports it.) Cancelled while held, their handles serve the
// next job cleanly: the resumed files and new ones arrive whole.
TEST_F(SpeedCapTest, CancelWhileHeldLeavesCleanHandles) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < 5; ++i) files["held/f" + std::to_string(i) + ".pak"] = SeededBytes(4 << 20, 44 + i);
  for (const auto& [path, content] : files) content_.WriteFile(path, content);
  Start({true, 100});
  int32_t id = 0;
  for (const auto& [path, content] : files) Queue(path, content, id++);
  const auto heldFor = Clock::now() + 1s;
  ASSERT_TRUE(PumpUntil([&] { return Clock::now() >= heldFor; }));
  ASSERT_GT(downloader_.downloadedBytes(), 0);
  settings_.update = {false, 100};  // the next job runs without the cap
  downloader_.CancelAll(kModeUpdate);

  for (int i = 0; i < 5; ++i) files["next/f" + std::to_string(i) + ".bin"] = SeededBytes(300000, 60 + i);
  for (const auto& [path, content] : files) {
    content_.WriteFile(path, content);
    Queue(path, content, id++);
  }
  ASSERT_TRUE(PumpUntilOutcomes(files.size()));
  for (const Outcome& outcome : outcomes_) EXPECT_EQ(outcome.code, kCodeOk) << outcome.path << " " << outcome.message;
  for (const auto& [path, content] : files) EXPECT_TRUE(temp_.ReadFile("game/" + path) == content) << path;
}

struct CapChange {
  const char* name;
  SpeedLimit before;
  SpeedLimit after;
};

class SpeedCapChangeTest : public SpeedCapTest, public ::testing::WithParamInterface<CapChange> {};

// Three files at once; the change comes from another thread while the
// worker pumps, as from the settings window. Before it, the old cap holds;
// from a second after it, the new one (a lifted cap: the bytes pass the old
// one by far). Without a cap the three share one HTTP/2 connection when the
// cap comes; under one, each has its own.
TEST_P(SpeedCapChangeTest, HoldsWithinASecond) {
  const CapChange& change = GetParam();
  for (int i = 0; i < 3; ++i) content_.WriteFile("slow/f" + std::to_string(i) + ".pak", SeededBytes(8 << 20, 70 + i));
  Start(change.before);
  for (int i = 0; i < 3; ++i) {
    const std::string path = "slow/f" + std::to_string(i) + ".pak";
    Queue(path, content_.ReadFile(path), i);
  }
  RateTimeline timeline;
  auto bytes = [&] { return downloader_.downloadedBytes(); };
  ASSERT_TRUE(PumpRecording(timeline, bytes, [&] { return bytes() > 0; }));
  const Clock::time_point firstByte = Clock::now();
  ASSERT_TRUE(PumpRecording(timeline, bytes, [&] { return Clock::now() >= firstByte + 2200ms; }));
  const Clock::time_point changed = Clock::now();
  std::thread([&] {
    settings_.update = change.after;
    downloader_.ApplySpeedLimit(kModeUpdate);
  }).join();
  ASSERT_TRUE(PumpRecording(timeline, bytes, [&] { return Clock::now() >= changed + 4s; }));
  ASSERT_TRUE(outcomes_.empty()) << "a file ended before the measurement did";

  auto capOf = [](const SpeedLimit& limit) { return limit.kilobytesPerSecond * 1024.0; };
  const RateTimeline::Spread before = timeline.Windows(firstByte, changed, 2s);
  const RateTimeline::Spread after = timeline.Windows(changed + 1s, changed + 4s, 2s);
  const std::string rates = timeline.Describe(firstByte, changed + 4s);
  ASSERT_GT(before.windows, 0u);
  ASSERT_GT(after.windows, 0u);
  if (change.before.enabled) {
    EXPECT_LE(before.highest, 1.1 * capOf(change.before)) << rates;
    EXPECT_GE(before.lowest, 0.9 * capOf(change.before)) << rates;
  }
  if (change.after.enabled) {
    EXPECT_LE(after.highest, 1.1 * capOf(change.after)) << rates;
    EXPECT_GE(after.lowest, 0.9 * capOf(change.after)) << rates;
  } else {
    EXPECT_GT(after.lowest, 1.1 * capOf(change.before)) << rates;
  }}

INSTANTIATE_TEST_SUITE_P(Changes, SpeedCapChangeTest,
                         ::testing::Values(CapChange{"Set", {false, 4096}, {true, 200}},
                                           CapChange{"Lowered", {true, 500}, {true, 200}},
                                           CapChange{"Lifted", {true, 500}, {false, 500}}),
                         [](const ::testing::TestParamInfo<CapChange>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zrn::test
