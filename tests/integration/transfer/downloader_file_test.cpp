// File downloads against the in-process fault server: ranges, resume files,
// verification, retries over mirrors, pause and cancel.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "files/path_util.h"
#include "tests/integration/transfer/transfer_doubles.h"
#include "tests/support/fault_server.h"
#include "transfer/resume_file.h"
#include "transfer/transfer_names.h"

namespace zrn::test {
namespace {

using namespace zrn::transfer;
using std::chrono::seconds;

std::vector<std::string> Ranges(const std::vector<RecordedRequest>& requests) {
  std::vector<std::string> ranges;
  for (const RecordedRequest& request : requests) ranges.push_back(request.range);
  return ranges;
}

class DownloadFileTest : public DownloaderFixture {
 protected:
  void SetUp() override {
    DownloaderFixture::SetUp();
    Initialize();
    downloader_.SetMirrors({server_.BaseUrl()});
  }
  // Serves seeded content at `path` and returns it.
  std::string Serve(const std::string& path, size_t size, uint32_t seed = 7) {
    std::string bytes = SeededBytes(size, seed);
    server_.SetFile(path, bytes);
    return bytes;
  }
  void Download(const std::string& path, const std::string& md5, int64_t size, int32_t id = 3) {
    downloader_.DownloadFile(path, {temp_.Join("game"), path}, md5, size, Record(), nullptr, id);
  }
  std::string Local(const std::string& path) const { return temp_.ReadFile("game/" + path); }
  bool LocalExists(const std::string& path) const { return FileExists(temp_.Join("game/" + path)); }

  FaultServer server_;
  FaultServer second_;
};

TEST_F(DownloadFileTest, FileArrivesVerifiedAndItsResumeFileGoes) {
  const std::string bytes = Serve("data/a.bin", 300000);
  Download("data/a.bin", Md5Hex(bytes), bytes.size());
  EXPECT_TRUE(LocalExists("data/a.bin.cfg"));  // planned: progress is kept from the start
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].id, 3);
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(outcomes_[0].path, "data/a.bin");
  EXPECT_EQ(outcomes_[0].message, "");
  EXPECT_EQ(Local("data/a.bin"), bytes);
  EXPECT_FALSE(LocalExists("data/a.bin.cfg"));
  EXPECT_EQ(Ranges(server_.RequestsFor("data/a.bin")), std::vector<std::string>{"bytes=0-299999"});
  EXPECT_EQ(downloader_.downloadedBytes(), 300000);
  EXPECT_TRUE(PumpUntilIdle());
}

TEST_F(DownloadFileTest, FileJustOverOneSegmentIsFetchedAsTwoRanges) {
  const int64_t size = kSegmentLength + 1;
  const std::string bytes = Serve("big.bin", size);
  Download("big.bin", Md5Hex(bytes), size);
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(Local("big.bin"), bytes);
  auto ranges = Ranges(server_.RequestsFor("big.bin"));
  std::sort(ranges.begin(), ranges.end());
  EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-33554431", "bytes=33554432-33554432"}));
}

// A partial file whose resume file says the first MiB is on disk: only the
// rest is asked for, and the count starts at what was already there.
TEST_F(DownloadFileTest, ResumesFromTheSavedBegin) {
  const std::string bytes = Serve("r.bin", 3 * 1048576);
  std::string partial = bytes.substr(0, 1048576) + std::string(bytes.size() - 1048576, '\0');
  temp_.WriteFile("game/r.bin", partial);
  ResumeFile::Save({temp_.Join("game"), "r.bin"}, Md5Hex(bytes), {{0, 1048576, 3 * 1048576 - 1}});
  Download("r.bin", Md5Hex(bytes), bytes.size());
  EXPECT_EQ(downloader_.downloadedBytes(), 1048576);
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(Local("r.bin"), bytes);
  EXPECT_EQ(Ranges(server_.RequestsFor("r.bin")), std::vector<std::string>{"bytes=1048576-3145727"});
}

// A file whose last range arrived before the stop is whole on disk while its
// resume file still lists ranges: its check runs on the verifier, never in
// the request on the worker thread, and needs no transfer.
TEST_F(DownloadFileTest, AResumedFileThatMayBeWholeIsCheckedByTheVerifier) {
  const std::string bytes = Serve("w.bin", 3 * 1048576);
  temp_.WriteFile("game/w.bin", bytes);
  ResumeFile::Save({temp_.Join("game"), "w.bin"}, Md5Hex(bytes), {{0, 1048576, 2 * 1048576 - 1}});
  Download("w.bin", Md5Hex(bytes), bytes.size());
  EXPECT_TRUE(outcomes_.empty()) << "hashed in the request";
  EXPECT_TRUE(downloader_.IsBusy());
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(downloader_.downloadedBytes(), 3 * 1048576);
  EXPECT_FALSE(LocalExists("w.bin.cfg"));
  EXPECT_TRUE(server_.Requests().empty());
}

struct StaleCase {
  const char* name;
  std::string resume;  // "%MD5%" stands for the right digest
};

class StaleResumeTest : public DownloadFileTest, public ::testing::WithParamInterface<StaleCase> {};

// The partial file is discarded before anything is fetched, then the whole
// file comes again.
TEST_P(StaleResumeTest, StartsOverFromByteZero) {
  const std::string bytes = Serve("s.bin", 200000);
  std::string resume = GetParam().resume;
  const size_t at = resume.find("%MD5%");
  if (at != std::string::npos) resume.replace(at, 5, Md5Hex(bytes));
  temp_.WriteFile("game/s.bin", "stale partial content");
  temp_.WriteFile("game/s.bin.cfg", resume);
  Download("s.bin", Md5Hex(bytes), bytes.size());
  EXPECT_TRUE(Local("s.bin").empty());
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(Local("s.bin"), bytes);
  EXPECT_EQ(Ranges(server_.RequestsFor("s.bin")), std::vector<std::string>{"bytes=0-199999"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleResumeTest,
    ::testing::Values(
        StaleCase{"FinishedWork", R"({"md5":"%MD5%","infoList":[{"index":0,"begin":200000,"end":199999}]})"},
        StaleCase{"ForeignMd5", R"({"md5":"ffffffffffffffffffffffffffffffff","infoList":[{"index":0,"begin":5,"end":199999}]})"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file left without a resume file: one of the right size may be whole (it
// was checked before a stop and not yet taken), so the verifier decides, not
// the request on the worker thread; any other file is replaced whole, with
// no stale tail left behind.
TEST_F(DownloadFileTest, AFileLeftWithoutResumeFileIsCheckedOffTheRequestOrReplaced) {
  struct Case {
    const char* what;
    std::string present;  // what lies at the target
    bool withMd5;
    bool fetched;
  };
  const std::string bytes = Serve("p.bin", 5000);
  const Case cases[] = {
      {"whole", bytes, true, false},
      {"same size, other bytes", std::string(5000, 'x'), true, true},
      {"longer", bytes + "stale tail", true, true},
      {"shorter", bytes.substr(0, 100), true, true},
      {"longer, no MD5 to check", bytes + "stale tail", false, true},
  };
  int32_t id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t requestsBefore = server_.RequestsFor("p.bin").size();
    outcomes_.clear();
    temp_.WriteFile("game/p.bin", c.present);
    Download("p.bin", c.withMd5 ? Md5Hex(bytes) : "", bytes.size(), ++id);
    EXPECT_TRUE(outcomes_.empty()) << "answered in the request";
    ASSERT_TRUE(PumpUntilOutcomes(1));
    EXPECT_EQ(outcomes_[0].code, kCodeOk);
    EXPECT_EQ(Local("p.bin"), bytes);
    EXPECT_EQ(server_.RequestsFor("p.bin").size() - requestsBefore, c.fetched ? 1u : 0u);
    if (!c.fetched) {
      EXPECT_EQ(downloader_.downloadedBytes(), 5000) << "the whole file counts as downloaded";
    }
    EXPECT_FALSE(LocalExists("p.bin.cfg"));
    EXPECT_TRUE(PumpUntilIdle());
  }
}

// A zero-size entry is an empty file: whatever lies there is emptied and the
// result is held to the entry's MD5, with no request.
TEST_F(DownloadFileTest, ZeroSizeEntryIsAnEmptyFileCheckedByItsMd5) {
  struct Case {
    const char* what;
    const char* present;  // nullptr: no file there
    std::string md5;
    int32_t code;
  };
  const Case cases[] = {{"missing", nullptr, Md5Hex(""), kCodeOk},
                        {"left-over bytes", "stale bytes", Md5Hex(""), kCodeOk},
                        {"map names other bytes", "stale bytes", Md5Hex("stale bytes"), kCodeMd5Failed}};
  int32_t id = 0;
  for (const Case& c : cases) {
    const std::string name = "empty" + std::to_string(++id) + ".bin";
    if (c.present != nullptr) temp_.WriteFile("game/" + name, c.present);
    Download(name, c.md5, 0, id);
    ASSERT_EQ(outcomes_.size(), static_cast<size_t>(id)) << c.what;
    EXPECT_EQ(outcomes_.back().code, c.code) << c.what;
    EXPECT_EQ(Local(name), "") << c.what;
  }
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(DownloadFileTest, EmptyMd5FetchesOneRangeWithoutResumeFile) {
  const std::string bytes = Serve("n.bin", 100000);
  Download("n.bin", "", bytes.size());
  EXPECT_FALSE(LocalExists("n.bin.cfg"));
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(Local("n.bin"), bytes);
  EXPECT_FALSE(LocalExists("n.bin.cfg"));
}

TEST_F(DownloadFileTest, WrongMd5IsFetchedThreeTimesPerMirrorThenFails) {
  const std::string bytes = Serve("m.bin", 4000);
  second_.SetFile("m.bin", bytes);
  downloader_.SetMirrors({server_.BaseUrl(), second_.BaseUrl()});
  const std::string expected = "00000000000000000000000000000000";
  Download("m.bin", expected, bytes.size());
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_TRUE(PumpUntilIdle());
  ASSERT_EQ(outcomes_.size(), 1u);
  EXPECT_EQ(outcomes_[0].code, kCodeMd5Failed);
  EXPECT_EQ(outcomes_[0].message, kMsgMd5Error);
  EXPECT_EQ(server_.RequestsFor("m.bin").size(), 3u);
  EXPECT_EQ(second_.RequestsFor("m.bin").size(), 3u);
  const std::string mismatch = "m.bin:" + expected + "!=" + Md5Hex(bytes) + "\n";
  std::string trace = Trace();
  size_t lines = 0;
  for (size_t at = trace.find(mismatch); at != std::string::npos; at = trace.find(mismatch, at + 1)) ++lines;
  EXPECT_EQ(lines, 6u);
  EXPECT_TRUE(LocalExists("m.bin"));  // kept until the next request of the file discards it
  EXPECT_TRUE(LocalExists("m.bin.cfg"));
}

TEST_F(DownloadFileTest, CorruptFirstMirrorIsRestartedOnTheNext) {
  const std::string bytes = SeededBytes(6000, 1);
  server_.SetFile("c.bin", SeededBytes(6000, 2));
  second_.SetFile("c.bin", bytes);
  downloader_.SetMirrors({server_.BaseUrl(), second_.BaseUrl()});
  Download("c.bin", Md5Hex(bytes), bytes.size());
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(Local("c.bin"), bytes);
  EXPECT_EQ(server_.RequestsFor("c.bin").size(), 3u);
  EXPECT_EQ(second_.RequestsFor("c.bin").size(), 1u);
  EXPECT_EQ(downloader_.downloadedBytes(), 6000);
}

TEST_F(DownloadFileTest, QueuedFileKeepsTheMirrorsItWasQueuedWith) {
  const std::string bytes = Serve("q.bin", 4000);
  Download("q.bin", Md5Hex(bytes), bytes.size());
  downloader_.SetMirrors({second_.BaseUrl()});  // another state's request before the file starts
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(Local("q.bin"), bytes);
  EXPECT_EQ(server_.RequestsFor("q.bin").size(), 1u);
  EXPECT_TRUE(second_.RequestsFor("q.bin").empty());
}

TEST_F(DownloadFileTest, RestartedFileWalksTheMirrorsItWasQueuedWith) {
  const std::string bytes = SeededBytes(6000, 1);
  server_.SetFile("r.bin", SeededBytes(6000, 2));
  second_.SetFile("r.bin", bytes);
  downloader_.SetMirrors({server_.BaseUrl(), second_.BaseUrl()});
  Download("r.bin", Md5Hex(bytes), bytes.size());
  downloader_.SetMirrors({server_.BaseUrl()});  // a later list without the good mirror
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(Local("r.bin"), bytes);
  EXPECT_EQ(server_.RequestsFor("r.bin").size(), 3u);
  EXPECT_EQ(second_.RequestsFor("r.bin").size(), 1u);
}

TEST_F(DownloadFileTest, TwoFailingMirrorsGiveThreeAttemptsEachThenResultAndStatus) {
  server_.AddFault("f.bin", {.kind = Fault::Kind::kStatus, .status = 500, .body = "<html>busy</html>"});
  second_.AddFault("f.bin", {.kind = Fault::Kind::kStatus, .status = 404, .body = "<html>not here</html>"});
  downloader_.SetMirrors({server_.BaseUrl(), second_.BaseUrl()});
  Download("f.bin", "", 1000);
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeTransferFailed);
  EXPECT_EQ(outcomes_[0].message, "0,404");
  EXPECT_EQ(server_.RequestsFor("f.bin").size(), 3u);
  EXPECT_EQ(second_.RequestsFor("f.bin").size(), 3u);
  EXPECT_EQ(Trace(), "f.bin:0,404\n");
  EXPECT_TRUE(Local("f.bin").empty());  // error pages are never written into the file
}

TEST_F(DownloadFileTest, UnreachableMirrorReportsCurlResultAndErrorText) {
  downloader_.SetMirrors({"http://127.0.0.1:1/"});
  Download("u.bin", "", 10);
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeTransferFailed);
  EXPECT_EQ(outcomes_[0].message.rfind("7,0,", 0), 0u) << outcomes_[0].message;
}

TEST_F(DownloadFileTest, UnwritableTargetFailsToStart) {
  Serve("w.bin", 10);
  temp_.WriteFile("blocker", "a file where a folder should be");
  downloader_.DownloadFile("w.bin", {temp_.Join("blocker"), "w.bin"}, "", 10, Record(), nullptr, 1);
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeStartFailed);
  EXPECT_EQ(outcomes_[0].message.rfind("open:(" + temp_.Join("blocker/w.bin") + ") failed,errno:", 0), 0u);
  EXPECT_TRUE(server_.Requests().empty());
}

// The resume file is what marks a file as unfinished: a download whose plan
// cannot be written stops before any byte could later pass for the whole file.
TEST_F(DownloadFileTest, ADownloadWhoseResumeFileCannotBeWrittenStopsUnwritten) {
  const std::string bytes = Serve("p.bin", 5000);
  ASSERT_TRUE(CreateFolders(temp_.Join("game/p.bin.cfg")));
  Download("p.bin", Md5Hex(bytes), bytes.size());
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeStartFailed);
  EXPECT_EQ(outcomes_[0].message.rfind("open:(" + temp_.Join("game/p.bin.cfg") + ") failed,errno:", 0), 0u);
  EXPECT_FALSE(LocalExists("p.bin"));
  EXPECT_TRUE(server_.Requests().empty());
}

// A folder below the target's folder turned into a link (planted, or swapped
// in after the caller checked the name): nothing is written through it, not
// the file, not its resume file, not the empty file of a size-0 entry.
TEST_F(DownloadFileTest, ALinkOnTheWayToTheTargetIsNeverWrittenThrough) {
  const std::string bytes = Serve("data/a.bin", 300000);
  Serve("data/b.bin", 1000);
  temp_.WriteFile("outside/keep", "");
  ASSERT_TRUE(CreateFolders(temp_.Join("game")));
  ASSERT_EQ(symlink(temp_.Join("outside").c_str(), temp_.Join("game/data").c_str()), 0);
  Download("data/a.bin", Md5Hex(bytes), bytes.size(), 1);
  Download("data/b.bin", "", 1000, 2);  // no MD5: no resume file either
  downloader_.DownloadFile("data/e.bin", {temp_.Join("game"), "data/e.bin"}, Md5Hex(""), 0, Record(), nullptr, 3);
  ASSERT_TRUE(PumpUntilOutcomes(3));
  for (const Outcome& outcome : outcomes_) EXPECT_EQ(outcome.code, kCodeStartFailed) << outcome.id;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_.Join("outside")), {}), 1)
      << "only the file that was there";
  EXPECT_TRUE(server_.Requests().empty());
}

struct BrokenAnswerCase {
  const char* name;
  Fault fault;
  bool resumed;  // start from a resume file saying the first 100000 bytes are on disk
};

class BrokenAnswerTest : public DownloadFileTest, public ::testing::WithParamInterface<BrokenAnswerCase> {};

// However the first answer goes wrong, the file ends up byte for byte right
// and each retry asks only for what is missing.
TEST_P(BrokenAnswerTest, FileStillArrivesWhole) {
  const std::string bytes = Serve("b.bin", 400000);
  if (GetParam().resumed) {
    temp_.WriteFile("game/b.bin", bytes.substr(0, 100000));
    ResumeFile::Save({temp_.Join("game"), "b.bin"}, Md5Hex(bytes), {{0, 100000, 399999}});
  }
  Fault fault = GetParam().fault;
  fault.times = 1;
  server_.AddFault("b.bin", fault);
  Download("b.bin", GetParam().resumed ? Md5Hex(bytes) : "", bytes.size());
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk) << outcomes_[0].message;
  EXPECT_EQ(Local("b.bin"), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenAnswerTest,
    ::testing::Values(
        BrokenAnswerCase{"CutMidBody", {.kind = Fault::Kind::kCutAfter, .bytes = 150000}, false},
        BrokenAnswerCase{"ShortRange", {.kind = Fault::Kind::kShortRange, .bytes = 70000}, false},
        BrokenAnswerCase{"ErrorPageThenFile", {.kind = Fault::Kind::kStatus, .status = 503, .body = "<html>maintenance, back soon</html>"}, false},
        BrokenAnswerCase{"RangeIgnoredOnResume", {.kind = Fault::Kind::kIgnoreRange}, true},
        BrokenAnswerCase{"RangeIgnoredFromStart", {.kind = Fault::Kind::kIgnoreRange}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadFileTest, RetryAfterACutAsksFromTheFirstMissingByte) {
  const std::string bytes = Serve("cut.bin", 300000);
  server_.AddFault("cut.bin", {.kind = Fault::Kind::kCutAfter, .bytes = 120000, .times = 1});
  Download("cut.bin", Md5Hex(bytes), bytes.size());
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(Ranges(server_.RequestsFor("cut.bin")),
            (std::vector<std::string>{"bytes=0-299999", "bytes=120000-299999"}));
}

TEST_F(DownloadFileTest, SixthFileWaitsForAFreeSlot) {
  // Transfers wait for the first connection to tell whether it multiplexes;
  // this plain HTTP/1.1 server says no once one answer has completed.
  Serve("warm.bin", 10);
  Download("warm.bin", "", 10, 99);
  ASSERT_TRUE(PumpUntilOutcomes(1));
  outcomes_.clear();
  for (int i = 0; i < 6; ++i) {
    const std::string path = "q" + std::to_string(i) + ".bin";
    Serve(path, 1000, i);
    server_.AddFault(path, {.kind = Fault::Kind::kHold, .bytes = 100, .times = 1});
    Download(path, "", 1000, i);
  }
  ASSERT_TRUE(PumpUntil([&] { return server_.WaitForHeld(5, std::chrono::milliseconds(0)); }))
      << server_.Requests().size() << " requests, " << downloader_.workingCount() << " working";
  EXPECT_EQ(downloader_.workingCount(), 5u);
  EXPECT_EQ(downloader_.waitingCount(), 1u);
  server_.ReleaseHeld();
  ASSERT_TRUE(PumpUntilOutcomes(6));
  for (const Outcome& outcome : outcomes_) EXPECT_EQ(outcome.code, kCodeOk);
}

TEST_F(DownloadFileTest, WebExtraParamAddsTheTick) {
  settings_.webExtraParam = true;
  Serve("t.bin", 10);
  Download("t.bin", "", 10);
  ASSERT_TRUE(PumpUntilOutcomes(1));
  const auto requests = server_.RequestsFor("t.bin");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target.rfind("/t.bin?t=", 0), 0u) << requests[0].target;
}

class HeldDownloadTest : public DownloadFileTest {
 protected:
  // Starts a 2 MB download whose answer stops after 256 KiB until released.
  std::string StartHeld() {
    const std::string bytes = Serve("h.bin", 2000000);
    server_.AddFault("h.bin", {.kind = Fault::Kind::kHold, .bytes = 262144, .times = 1});
    tickStep_ = 1000;  // every pass is a new second: progress is saved as it comes
    Download("h.bin", Md5Hex(bytes), bytes.size());
    EXPECT_TRUE(PumpUntil([&] { return downloader_.downloadedBytes() == 262144; }));
    return bytes;
  }
};

TEST_F(HeldDownloadTest, PauseHoldsNoticesAndResumeStartsStatisticsOver) {
  const std::string bytes = StartHeld();
  Serve("later.bin", 100, 9);
  Download("later.bin", "", 100, 9);
  downloader_.AddSpeedSample(5000);
  downloader_.TogglePause();
  ui_.messages.clear();
  server_.ReleaseHeld();
  for (int i = 0; i < 50; ++i) downloader_.Pump();
  EXPECT_TRUE(ui_.Only(kMsgDownloadProgress).empty());
  EXPECT_TRUE(ui_.Only(kMsgDownloadSpeed).empty());
  EXPECT_EQ(downloader_.waitingCount(), 1u);  // nothing new starts while paused
  EXPECT_TRUE(server_.RequestsFor("later.bin").empty());
  downloader_.TogglePause();
  EXPECT_EQ(ui_.Only(kMsgDownloadPaused), (std::vector<UiMessage>{{kMsgDownloadPaused, 0, 0}}));
  EXPECT_EQ(downloader_.currentSpeed(), 0);
  ASSERT_TRUE(PumpUntilOutcomes(2));
  EXPECT_EQ(Local("h.bin"), bytes);
  EXPECT_FALSE(ui_.Only(kMsgDownloadProgress).empty());
}

TEST_F(HeldDownloadTest, CancelAllIsSilentKeepsProgressAndALaterRequestResumes) {
  const std::string bytes = StartHeld();
  downloader_.CancelAll(kModeUpdate);
  server_.ReleaseHeld();
  for (int i = 0; i < 20; ++i) downloader_.Pump();
  EXPECT_TRUE(outcomes_.empty());
  EXPECT_FALSE(downloader_.IsBusy());
  // Progress is saved at most once a second, so the resume file may trail
  // what arrived; the later request starts from what it says.
  const auto saved = ResumeFile::Load({temp_.Join("game"), "h.bin"}, Md5Hex(bytes));
  ASSERT_TRUE(saved.has_value());
  ASSERT_EQ(saved->size(), 1u);
  const int64_t begin = saved->front().begin;
  EXPECT_GT(begin, 0);
  EXPECT_LE(begin, 262144);
  Download("h.bin", Md5Hex(bytes), bytes.size());
  EXPECT_EQ(downloader_.downloadedBytes(), begin);
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(Local("h.bin"), bytes);
  EXPECT_EQ(Ranges(server_.RequestsFor("h.bin")),
            (std::vector<std::string>{"bytes=0-1999999", "bytes=" + std::to_string(begin) + "-1999999"}));
}

// Handles paused when their job was cancelled go back to the pool; the next
// job must not inherit the pause.
TEST_F(HeldDownloadTest, CancelWhilePausedLeavesNoPausedHandleBehind) {
  StartHeld();
  downloader_.TogglePause();
  downloader_.CancelAll(kModeUpdate);
  EXPECT_FALSE(downloader_.paused());
  server_.ReleaseHeld();
  for (int i = 0; i < 5; ++i) {
    const std::string path = "after" + std::to_string(i) + ".bin";
    Serve(path, 50000, 20 + i);
    Download(path, "", 50000, i);
  }
  ASSERT_TRUE(PumpUntilOutcomes(5));
  for (const Outcome& outcome : outcomes_) EXPECT_EQ(outcome.code, kCodeOk);
}

TEST_F(HeldDownloadTest, SpeedLimitChangeReachesRunningTransfersOfItsModeOnly) {
  StartHeld();
  EXPECT_EQ(downloader_.appliedSpeedCap(), 0);
  settings_.update = {true, 100};
  settings_.preDownload = {true, 100};
  downloader_.ApplySpeedLimit(kModePreDownload);
  downloader_.Pump();
  EXPECT_EQ(downloader_.appliedSpeedCap(), 0);
  downloader_.ApplySpeedLimit(kModeUpdate);
  downloader_.Pump();
  EXPECT_EQ(downloader_.appliedSpeedCap(), 102400);
  server_.ReleaseHeld();
}

// Stands in for the disk: the content a file had at its last successful
// flush is what survives a crash. At every flush and after every pass it
// checks that the resume file names only bytes of that surviving content, and
// never every range as finished (a crash would then discard the whole file).
class DurabilityTest : public DownloadFileTest {
 protected:
  void WatchFlushes(const std::string& relative, std::string expected, bool flushesFail) {
    target_ = relative;
    expected_ = std::move(expected);
    // The last flush of a file comes from the verifier's thread.
    config_.flushData = [this, flushesFail](int fd) {
      std::lock_guard<std::mutex> guard(mutex_);
      ++flushes_;
      CheckClaimsLocked();
      if (flushesFail) {
        errno = EIO;
        return -1;
      }
      durable_ = temp_.ReadFile(target_);
      return ::fdatasync(fd);
    };
    Initialize();
    downloader_.SetMirrors({server_.BaseUrl()});
  }

  void CheckResumeClaims() {
    std::lock_guard<std::mutex> guard(mutex_);
    CheckClaimsLocked();
  }

  void CheckClaimsLocked() {
    const std::string text = temp_.ReadFile(target_ + ".cfg");
    if (text.empty()) return;
    Json::Value root;
    ASSERT_TRUE(ParseJson(text, &root)) << text;
    ++checks_;
    bool allFinished = true;
    for (const Json::Value& item : root["infoList"]) {
      const int64_t start = item["index"].asInt64() * kSegmentLength;
      const int64_t begin = item["begin"].asInt64();
      allFinished = allFinished && begin > item["end"].asInt64();
      const size_t claimed = static_cast<size_t>(begin - start);
      if (claimed == 0) continue;
      ASSERT_GE(durable_.size(), static_cast<size_t>(start) + claimed) << "claims bytes never flushed: " << text;
      ASSERT_EQ(durable_.compare(static_cast<size_t>(start), claimed, expected_, static_cast<size_t>(start), claimed), 0)
          << "claims bytes that differ from the flushed content: " << text;
    }
    EXPECT_FALSE(allFinished) << text;
  }

  std::mutex mutex_;
  std::string target_;
  std::string expected_;
  std::string durable_;  // the file as of its last successful flush
  int flushes_ = 0;
  int checks_ = 0;  // resume files looked at
};

struct DurabilityCase {
  const char* name;
  bool flushesFail;
};

class ResumeClaimTest : public DurabilityTest, public ::testing::WithParamInterface<DurabilityCase> {};

TEST_P(ResumeClaimTest, ResumeFileNamesOnlyFlushedBytes) {
  const std::string bytes = Serve("d.bin", 1500000);
  server_.AddFault("d.bin", {.kind = Fault::Kind::kSlow, .bytes = 65536, .delay = std::chrono::milliseconds(2)});
  WatchFlushes("game/d.bin", bytes, GetParam().flushesFail);
  tickStep_ = 1000;  // every pass is a new second: the range flushes and saves as it goes
  Download("d.bin", Md5Hex(bytes), bytes.size());
  ASSERT_TRUE(PumpUntil([&] {
    CheckResumeClaims();
    return !outcomes_.empty() || HasFatalFailure();
  }));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(Local("d.bin"), bytes);
  EXPECT_FALSE(LocalExists("d.bin.cfg"));
  std::lock_guard<std::mutex> guard(mutex_);
  EXPECT_GT(flushes_, 2);
  EXPECT_GT(checks_, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResumeClaimTest,
                         ::testing::Values(DurabilityCase{"FlushesWork", false}, DurabilityCase{"FlushesFail", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Progress is saved after a crash would otherwise lose a second of it; a
// range that waited in the queue has lost nothing yet.
TEST_F(DurabilityTest, RangeThatWaitedFlushesOnlyAtItsEnd) {
  const std::string bytes = Serve("w.bin", 300000);
  WatchFlushes("game/w.bin", bytes, false);
  Download("w.bin", Md5Hex(bytes), bytes.size());
  tick_ += 5000;  // queued long before its first chunk arrives
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  std::lock_guard<std::mutex> guard(mutex_);
  EXPECT_EQ(flushes_, 1);
}

// Two ranges: the first to finish saves its progress (the other is still
// running); the last one does not, and both are flushed.
TEST_F(DurabilityTest, TwoRangeFileSavesBeforeItsLastRangeEnds) {
  const int64_t size = kSegmentLength + 300000;
  const std::string bytes = Serve("two.bin", size);
  server_.AddFault("two.bin", {.kind = Fault::Kind::kSlow, .bytes = 1 << 20, .delay = std::chrono::milliseconds(1)});
  WatchFlushes("game/two.bin", bytes, false);
  Download("two.bin", Md5Hex(bytes), size);
  ASSERT_TRUE(PumpUntil([&] {
    CheckResumeClaims();
    return !outcomes_.empty() || HasFatalFailure();
  }));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(Local("two.bin"), bytes);
  std::lock_guard<std::mutex> guard(mutex_);
  EXPECT_GE(flushes_, 2);
}

// The flush of one file's data waits until the test lets it go or `holdFor`
// has passed, as a slow disk would; everything else is flushed at once.
// `progressOnly` holds only the flushes of its progress, not the one before
// its check (which reads the file through a descriptor of its own).
class HeldFlushTest : public DownloadFileTest {
 protected:
  void HoldFlushesOf(const std::string& relative, bool progressOnly = false,
                     std::chrono::milliseconds holdFor = seconds(30)) {
    held_ = temp_.Join(relative);
    config_.flushData = [this, progressOnly, holdFor](int fd) {
      char link[4096] = {};
      const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
      const bool checking = (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY;
      if (length > 0 && std::string(link, static_cast<size_t>(length)) == held_ && !(progressOnly && checking)) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait_for(lock, holdFor, [this] { return released_; });
      }
      return ::fdatasync(fd);
    };
    Initialize();
    downloader_.SetMirrors({server_.BaseUrl()});
  }
  bool FlushHeld() {
    std::lock_guard<std::mutex> guard(mutex_);
    return waiting_ > 0;
  }
  void ReleaseFlush() {
    std::lock_guard<std::mutex> guard(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  void TearDown() override {
    ReleaseFlush();
    DownloadFileTest::TearDown();
  }

  std::string held_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool released_ = false;
};

// The network loop never waits for the disk: while a finished file's flush
// is stuck, the next file's bytes still arrive.
TEST_F(HeldFlushTest, StuckFlushOfOneFileDoesNotStopTheNext) {
  const std::string first = Serve("one.bin", 100000, 1);
  const std::string second = Serve("two.bin", 400000, 2);
  HoldFlushesOf("game/one.bin");
  downloader_.SetTotalBytes(500000);
  Download("one.bin", Md5Hex(first), first.size(), 1);
  ASSERT_TRUE(PumpUntil([&] { return FlushHeld(); }));
  Download("two.bin", Md5Hex(second), second.size(), 2);
  ASSERT_TRUE(PumpUntil([&] { return downloader_.downloadedBytes() == 500000; }));
  EXPECT_TRUE(outcomes_.empty());  // neither is reported before it is durable and checked
  EXPECT_TRUE(downloader_.IsBusy());
  ReleaseFlush();
  ASSERT_TRUE(PumpUntilOutcomes(2));
  for (const Outcome& outcome : outcomes_) EXPECT_EQ(outcome.code, kCodeOk) << outcome.path;
  EXPECT_EQ(Local("one.bin"), first);
  EXPECT_EQ(Local("two.bin"), second);
  EXPECT_FALSE(LocalExists("one.bin.cfg"));
}

// A progress flush slow on the disk holds up no transfer, and the file's end
// waits for it: a save landing after the requester heard of the file would
// leave a resume file beside a finished one. The flush takes two seconds, far
// longer than the whole file takes to arrive.
TEST_F(HeldFlushTest, StuckProgressFlushHoldsNoTransferAndEndsBeforeItsFile) {
  const std::string first = Serve("one.bin", 1500000, 1);
  const std::string second = Serve("two.bin", 300000, 2);
  server_.AddFault("one.bin", {.kind = Fault::Kind::kSlow, .bytes = 16384, .delay = std::chrono::milliseconds(2)});
  HoldFlushesOf("game/one.bin", true, seconds(2));
  tickStep_ = 1000;  // every pass is a new second: progress is saved as it comes
  Download("one.bin", Md5Hex(first), first.size(), 1);
  ASSERT_TRUE(PumpUntil([&] { return FlushHeld(); }));
  Download("two.bin", Md5Hex(second), second.size(), 2);
  ASSERT_TRUE(PumpUntilOutcomes(2));
  EXPECT_EQ(outcomes_[0].id, 2);  // while one.bin's progress flush was held
  EXPECT_EQ(outcomes_[1].code, kCodeOk);
  EXPECT_EQ(Local("one.bin"), first);
  EXPECT_FALSE(LocalExists("one.bin.cfg"));
  downloader_.Shutdown();  // every save handed over is done
  EXPECT_FALSE(LocalExists("one.bin.cfg"));
}

TEST_F(HeldFlushTest, CancelWhileAFileIsCheckedIsSilentAndKeepsIt) {
  const std::string bytes = Serve("c.bin", 100000);
  HoldFlushesOf("game/c.bin");
  Download("c.bin", Md5Hex(bytes), bytes.size());
  ASSERT_TRUE(PumpUntil([&] { return FlushHeld(); }));
  downloader_.CancelAll(kModeUpdate);
  EXPECT_FALSE(downloader_.IsBusy());
  ReleaseFlush();
  for (int i = 0; i < 20; ++i) downloader_.Pump();
  EXPECT_TRUE(outcomes_.empty());
  EXPECT_TRUE(LocalExists("c.bin.cfg"));
  // A later request finds the plan, fetches the range again and verifies it.
  Download("c.bin", Md5Hex(bytes), bytes.size());
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(Local("c.bin"), bytes);
}

}  // namespace
}  // namespace zrn::test
