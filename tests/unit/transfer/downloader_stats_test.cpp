// Progress, speed and statistics bookkeeping of the Downloader, and the
// answers it gives without touching the network.
#include <gtest/gtest.h>

#include "files/file_io.h"
#include "tests/integration/transfer/transfer_doubles.h"
#include "transfer/transfer_names.h"

namespace zrn::test {
namespace {

using namespace zrn::transfer;

// SetUp calls Initialize after the base setup, so each test starts with the downloader configured
// and its statistics at zero.
class DownloaderStatsTest : public DownloaderFixture {
 protected:
  void SetUp() override {
    DownloaderFixture::SetUp();
    Initialize();
  }
  // Moves the engine's clock to `tick` (a pass with nothing to do).
  void At(uint32_t tick) {
    tick_ = tick;
    // The progress and speed notices below are timed against the tick set this way.
    downloader_.Pump();
  }
};

// Total 1000. At 10000, 100 is sent, a second since tick 0, and 200 is held in the same tick. At
// 10999, 300 is held because only 999 ms have passed; at 11000, 400 is sent. Adding 600 reaches
// 1000, which is sent in the same tick because it equals the total. Each notice is {id, total,
// downloaded}.
TEST_F(DownloaderStatsTest, ProgressNoticeAtMostOncePerSecondAndWhenDone) {
  downloader_.SetTotalBytes(1000);
  At(10000);
  downloader_.AddDownloaded(100);  // a second since tick 0: sent
  downloader_.AddDownloaded(100);  // same tick: held back
  At(10999);
  downloader_.AddDownloaded(100);
  At(11000);
  downloader_.AddDownloaded(100);
  downloader_.AddDownloaded(600);  // reaches the total: sent at once
  EXPECT_EQ(ui_.Only(kMsgDownloadProgress),
            (std::vector<UiMessage>{{kMsgDownloadProgress, 1000, 100},
                                    {kMsgDownloadProgress, 1000, 400},
                                    {kMsgDownloadProgress, 1000, 1000}}));
}

// Negative amounts are taken, but the sum is clamped: 50 − 500 gives 0, not −450.
TEST_F(DownloaderStatsTest, DownloadedNeverGoesBelowZero) {
  downloader_.AddDownloaded(50);
  downloader_.AddDownloaded(-500);
  EXPECT_EQ(downloader_.downloadedBytes(), 0);
}

// The first sample at 20000 sends the first speed notice. The second notice carries the seconds
// left, (10000 − 1000) / 200 = 45, and the speed 200.
TEST_F(DownloaderStatsTest, SpeedIsTheTruncatedAverageAndGivesTimeLeft) {
  downloader_.SetTotalBytes(10000);
  downloader_.AddDownloaded(1000);
  At(20000);
  downloader_.AddSpeedSample(100.9);
  downloader_.AddSpeedSample(300.2);  // within the same second: only collected
  At(21000);
  downloader_.AddSpeedSample(200.0);  // (100 + 300 + 200) / 3
  const auto speed = ui_.Only(kMsgDownloadSpeed);
  ASSERT_EQ(speed.size(), 2u);
  EXPECT_EQ(speed[1], (UiMessage{kMsgDownloadSpeed, 9000 / 200, 200}));
  EXPECT_EQ(downloader_.currentSpeed(), 200);
  EXPECT_EQ(downloader_.highestSpeed(), 200);
}

// Thirty samples, one a second up to tick 59000, leave the lowest speed at its initial value; the
// 31st sets it.
TEST_F(DownloaderStatsTest, LowestSpeedWaitsForMoreThanThirtySamples) {
  for (int i = 0; i < 30; ++i) {
    At(30000 + 1000 * i);
    downloader_.AddSpeedSample(10);
  }
  EXPECT_EQ(downloader_.lowestSpeed(), kLowestSpeedInitial);
  At(70000);
  downloader_.AddSpeedSample(10);
  EXPECT_EQ(downloader_.lowestSpeed(), 10);
}

// All 120 samples fall within a second, so they are only collected. The zero at 2000 makes 60
// zeros in a row, and any one-million sample left in the window would lift the average above 0.
TEST_F(DownloaderStatsTest, WindowKeepsTheLastSixtySamples) {
  At(1000);
  for (int i = 0; i < 60; ++i) downloader_.AddSpeedSample(1000000);
  for (int i = 0; i < 59; ++i) downloader_.AddSpeedSample(0);
  At(2000);
  downloader_.AddSpeedSample(0);
  EXPECT_EQ(downloader_.currentSpeed(), 0);
}

// A pause before the file downloads (during the patch-list request) ends
// when the download state cancels what ran before; the pause controls hear
// of it, so they never show "continue" over running transfers.
TEST_F(DownloaderStatsTest, CancellingEndsAPauseAndSaysSo) {
  downloader_.TogglePause();
  ASSERT_TRUE(downloader_.paused());
  downloader_.CancelAll(kModeUpdate);
  EXPECT_FALSE(downloader_.paused());
  // The notice is {id, 0, 1} on pausing and {id, 0, 0} when the cancel ends the pause.
  EXPECT_EQ(ui_.Only(kMsgDownloadPaused), (std::vector<UiMessage>{{kMsgDownloadPaused, 0, 1}, {kMsgDownloadPaused, 0, 0}}));
  downloader_.CancelAll(kModeUpdate);
  EXPECT_EQ(ui_.Only(kMsgDownloadPaused).size(), 2u) << "no notice without a pause";
}

// Pausing with no transfers sends the pause records and notices at once. While paused, bytes are
// still counted (+20) but no progress notice is shown. Resuming sends a detail record with id 16
// and a continue event, both with empty figures, and sets the speed to 0.
TEST_F(DownloaderStatsTest, PauseWithoutTransfersSendsRecordsAndNotices) {
  At(50000);
  downloader_.AddDownloaded(2 * 1048576);
  downloader_.AddSpeedSample(1048576);
  downloader_.TogglePause();
  EXPECT_TRUE(downloader_.paused());
  downloader_.AddDownloaded(10);  // counted, not shown
  At(60000);
  downloader_.AddSpeedSample(5);
  downloader_.AddDownloaded(10);
  EXPECT_EQ(downloader_.downloadedBytes(), 2 * 1048576 + 20);
  downloader_.TogglePause();
  EXPECT_FALSE(downloader_.paused());
  EXPECT_EQ(downloader_.currentSpeed(), 0);
  EXPECT_EQ(ui_.Only(kMsgDownloadPaused),
            (std::vector<UiMessage>{{kMsgDownloadPaused, 0, 1}, {kMsgDownloadPaused, 0, 0}}));
  EXPECT_EQ(ui_.Only(kMsgDownloadProgress).size(), 1u);
  // The launcher record, detail 15 and the pause event come from the pause; detail 16 and the
  // continue event come from the resume.
  EXPECT_EQ(telemetry_.records, (std::vector<std::string>{
                                    "launcher| 1.00M| 2.00M|pause",
                                    "detail|15| 1.00M| 2.00M|00:00:02",
                                    "event|click_launch_pause_game| 1.00M| 2.00M|00:00:02",
                                    "detail|16|||",
                                    "event|click_launch_continue_download_game|||",
                                }));
}

// Nothing has been measured yet, so neither report writes a record.
TEST_F(DownloaderStatsTest, ReportsNeedASpeed) {
  downloader_.ReportSpeedAndSize(kTagDone);
  downloader_.ReportTransferSummary("17", "download_game_finish");
  EXPECT_TRUE(telemetry_.records.empty());
}

// The cap is the active mode's limit in kilobytes times 1024, with update mode active after
// Initialize: 100 gives 102400. CancelAll switches the mode, and a disabled limit gives 0.
TEST_F(DownloaderStatsTest, SpeedCapIsTheCurrentModesKilobytesForAllTransfers) {
  settings_.update = {true, 100};
  settings_.preDownload = {true, 7};
  EXPECT_EQ(downloader_.SpeedCap(), 102400);
  downloader_.CancelAll(kModePreDownload);
  EXPECT_EQ(downloader_.SpeedCap(), 7 * 1024);
  settings_.preDownload = {false, 7};
  EXPECT_EQ(downloader_.SpeedCap(), 0);
}

// CancelAll clears the total, downloaded bytes and speed, and takes the mode it is given.
TEST_F(DownloaderStatsTest, CancelAllStartsTheJobOver) {
  At(1000);
  downloader_.SetTotalBytes(500);
  downloader_.AddDownloaded(200);
  downloader_.AddSpeedSample(100);
  downloader_.CancelAll(kModePreDownload);
  EXPECT_EQ(downloader_.totalBytes(), 0);
  EXPECT_EQ(downloader_.downloadedBytes(), 0);
  EXPECT_EQ(downloader_.currentSpeed(), 0);
  EXPECT_EQ(downloader_.mode(), kModePreDownload);
}

TEST_F(DownloaderStatsTest, ImmediateAnswersWithoutNetwork) {
  // With no mirrors set, the request fails at once with the no-mirror message.
  downloader_.DownloadFile("a.bin", {temp_.path(), "a.bin"}, "", 10, Record(), nullptr, 4);
  downloader_.SetMirrors({"http://127.0.0.1:9/"});
  // An empty relative path and one climbing out of the folder fail to start. Size 0 succeeds
  // without a transfer, creating the missing folders and an empty file.
  downloader_.DownloadFile("b.bin", {temp_.path(), ""}, "", 10, Record(), nullptr, 5);
  downloader_.DownloadFile("c.bin", {temp_.path(), "x/../../c.bin"}, "", 10, Record(), nullptr, 6);
  downloader_.DownloadFile("d.bin", {temp_.path(), "new/folder/d.bin"}, "", 0, Record(), nullptr, 7);
  // Every answer arrives during the DownloadFile call, in call order, and nothing is left running.
  ASSERT_EQ(outcomes_.size(), 4u);
  EXPECT_EQ(std::tie(outcomes_[0].id, outcomes_[0].code, outcomes_[0].message),
            std::make_tuple(4, kCodeFailed, std::string(kMsgNoFileMirror)));
  EXPECT_EQ(outcomes_[1].code, kCodeStartFailed);
  EXPECT_EQ(outcomes_[2].code, kCodeStartFailed);
  EXPECT_EQ(std::tie(outcomes_[3].code, outcomes_[3].message), std::make_tuple(kCodeOk, std::string()));
  EXPECT_TRUE(FileExists(temp_.Join("new/folder/d.bin")));
  EXPECT_FALSE(downloader_.IsBusy());
}

// A size of zero stands for an empty file: what lay there is emptied, not kept.
TEST_F(DownloaderStatsTest, SizeZeroEmptiesAnExistingFile) {
  // A mirror is set so the no-mirror failure does not answer first.
  downloader_.SetMirrors({"http://127.0.0.1:9/"});
  temp_.WriteFile("keep.bin", "content");
  downloader_.DownloadFile("keep.bin", {temp_.path(), "keep.bin"}, "", 0, Record(), nullptr, 1);
  ASSERT_EQ(outcomes_.size(), 1u);
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(temp_.ReadFile("keep.bin"), "");
}

TEST_F(DownloaderStatsTest, MemoryRequestWithoutMirrorsFailsAtOnce) {
  int32_t code = 0;
  std::string message;
  // With no mirrors, DownloadMemory returns false and calls the callback during the call with
  // kCodeFailed, null data and zero length.
  const bool sent = downloader_.DownloadMemory(
      "get/urls?key=k", "", [&](int32_t, int32_t c, const std::string&, const char* data, size_t length, const std::string& m) {
        code = c;
        message = m;
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(length, 0u);
      }, 1);
  EXPECT_FALSE(sent);
  EXPECT_EQ(code, kCodeFailed);
  EXPECT_EQ(message, kMsgNoMemoryMirror);
}

TEST_F(DownloaderStatsTest, InitializeTruncatesTheTraceLogAndTakesConfiguredAddresses) {
  // Each trace line ends in a newline; Initialize empties the trace and takes the gate and track
  // addresses from config_.
  downloader_.WriteTrace("old line");
  EXPECT_EQ(Trace(), "old line\n");
  config_.gateUrls = {"https://gate.test/"};
  config_.trackUrl = "https://collector.test/track?token=t";
  Initialize();
  EXPECT_EQ(Trace(), "");
  EXPECT_EQ(downloader_.gateAddresses(), std::vector<std::string>{"https://gate.test/"});
  EXPECT_EQ(downloader_.trackAddress(), "https://collector.test/track?token=t");
}

// With plain HTTP disallowed only https addresses are kept, the scheme matched without regard to
// case. Each skipped gate, track or download address leaves a trace line of kMsgPlainHttpSkipped,
// a space and the address. Allowing plain HTTP admits http, but ftp is never taken.
TEST_F(DownloaderStatsTest, PlainHttpAddressesAreSkippedUnlessAllowed) {
  config_.allowPlainHttp = false;
  config_.gateUrls = {"http://gate.test/", "https://gate.test/", "HTTPS://upper.test/", "ftp://gate.test/"};
  config_.trackUrl = "http://collector.test/track?token=t";
  Initialize();
  EXPECT_EQ(downloader_.gateAddresses(), (std::vector<std::string>{"https://gate.test/", "HTTPS://upper.test/"}));
  downloader_.SetDownloadAddresses({"http://content.test/game/", "https://content.test/game/"});
  EXPECT_EQ(downloader_.downloadAddresses(), std::vector<std::string>{"https://content.test/game/"});
  const std::string trace = Trace();
  for (const char* skipped : {"http://gate.test/", "ftp://gate.test/", "http://collector.test/track",
                              "http://content.test/game/"}) {
    EXPECT_NE(trace.find(std::string(kMsgPlainHttpSkipped) + " " + skipped), std::string::npos) << skipped;
  }

  config_.allowPlainHttp = true;
  Initialize();
  EXPECT_EQ(downloader_.gateAddresses().size(), 3u);  // ftp stays out
}

TEST_F(DownloaderStatsTest, TraceLinesAreCut) {
  downloader_.WriteTrace(std::string(5000, 'x'));
  // A longer line is cut to kMaxErrorDetail characters and "..." is appended.
  EXPECT_EQ(Trace(), std::string(kMaxErrorDetail, 'x') + "...\n");
}

}  // namespace
}  // namespace zrn::test
