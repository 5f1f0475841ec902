// Crash anywhere during a pre-download: launcher.exe on the GTK host, with
// the installed game one release behind the announced next one, starts the
// pre-download from its panel (real clicks through xdotool) and is killed
// with SIGKILL at seeded moments (bytes received, right after a resume-file
// save). Started again, the panel's button resumes it. Every run must end
// with every file of the next release in the pre-download folder with its
// MD5 and the next map under its final name; while the process lies dead
// that name may only be there when every file is; the installed game is
// never touched; and no byte that a saved resume file covered is fetched
// again. The outcome table is printed for bench/RESULTS.md.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "states/version_map.h"
#include "tests/support/eventually.h"
#include "tests/support/fault_server.h"
#include "tests/support/job_accounting/crash_runs.h"
#include "tests/support/job_accounting/job_accounting.h"
#include "tests/support/launcher_process.h"
#include "tests/support/launcher_screen/launcher_screen.h"
#include "tests/support/nginx_server.h"
#include "tests/support/publishing/test_release.h"
#include "tests/support/temp_folder.h"
#include "tools/publish/gate_writer.h"

namespace zrn::test {
namespace {

namespace fs = std::filesystem;
using namespace launcher_skin;
using namespace std::chrono_literals;

constexpr char kInstalled[] = "1_0_0";
constexpr char kNext[] = "1_0_1";
constexpr int kRuns = 8;
constexpr uint32_t kSeed = 23;
constexpr int64_t kRateBytesPerSecond = 1048576;  // nginx limit_rate of every game file

constexpr char kJob[] = "pre-download";

// The crash test's next release with two large files, so that a download
// lasts long enough to be cut at any point.
std::map<std::string, std::string> NextRelease() {
  auto files = CrashTestNextRelease(2500000);
  files["ZERATHYN_Data/level2"] = SeededBytes(2000000, 41);
  return files;
}

class PreDownloadCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!tools::XScreen::Available(&why)) GTEST_SKIP() << why;
    setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus under Xvfb
    ASSERT_TRUE(bus_.Start(home_.path(), &why)) << why;
    nginx_ = std::make_unique<NginxServer>(NginxOptions{
        .documentRoot = served_.path(),
        .extraLocations = "location /game/ { limit_rate " + std::to_string(kRateBytesPerSecond) + "; }"});
    PublishRelease(served_.path(), kInstalled, CrashTestRelease());
    PublishRelease(served_.path(), kNext, NextRelease(), {kInstalled});
    publish::GateRequest gate;
    gate.root = served_.path();
    gate.bases = {nginx_->BaseUrl()};
    gate.game_version = kInstalled;
    gate.next_version = kNext;
    std::string path, error;
    ASSERT_TRUE(publish::GateWriter::Write(gate, &path, &error)) << error;
    ASSERT_TRUE(ReadWholeFile(served_.Join(std::string("game/") + kNext + "/version_map.txt"), &nextMapText_));
    ASSERT_TRUE(ReadWholeFile(served_.Join(std::string("game/") + kInstalled + "/version_map.txt"),
                              &installedMapText_));
    states::VersionMap next, installed;
    ASSERT_TRUE(states::ReadVersionMapText(nextMapText_, &next));
    ASSERT_TRUE(states::ReadVersionMapText(installedMapText_, &installed));
    std::string patchList;
    ASSERT_TRUE(ReadWholeFile(
        served_.Join(std::string("game/") + kNext + "/patchs/" + kInstalled + "/patch_list.txt"), &patchList));
    ASSERT_TRUE(states::ReadVersionMapText(patchList, &patches_));
    next.erase("version");
    // The job: each file of the next release the installation lacks, stored
    // under its MD5, or its patch's.
    const std::string base = std::string("/game/") + kNext + "/";
    for (const auto& [name, entry] : next) {
      auto old = installed.find(name);
      if (old != installed.end() && old->second.md5 == entry.md5) continue;
      auto patch = patches_.find(name);
      if (patch != patches_.end()) {
        job_.push_back({patch->second.md5, base + "patchs/" + kInstalled + "/" + name + ".patch",
                        patch->second.md5, patch->second.size});
      } else {
        job_.push_back({entry.md5, base + name, entry.md5, entry.size});
      }
    }
    ASSERT_GT(job_.size(), 4u);
  }

  void TearDown() override { launcher_process_.Kill(); }

  // A launcher folder of its own for the run with the installed release.
  void PrepareRun(int run) {
    launcher_ = home_.Join("run" + std::to_string(run));
    game_ = launcher_ + "/Zerathyn Game";
    folder_ = launcher_ + "/update/predownload/" + kNext;
    fs::create_directories(launcher_ + "/save");
    ASSERT_TRUE(CopyFileReplacing(BinDir() + "/launcher.exe", launcher_ + "/launcher.exe"));
    ASSERT_TRUE(CopyFileReplacing(BinDir() + "/resources.zip", launcher_ + "/resources.zip"));
    Json::Value settings(Json::objectValue);
    settings["GateURLs"].append(nginx_->BaseUrl() + "gate/");
    settings["CaFile"] = nginx_->caFile();
    settings["TrackURL"] = collector_.BaseUrl() + "track";
    settings["AllowPlainHttp"] = true;  // the collector stand-in speaks plain http
    ASSERT_TRUE(WriteWholeFile(launcher_ + "/save/setting.json", JsonToText(settings)));
    Json::Value environment(Json::objectValue);
    environment["gamePath"] = game_;
    ASSERT_TRUE(WriteWholeFile(launcher_ + "/save/EnvConfig.json", JsonToText(environment)));
    for (const auto& [name, bytes] : CrashTestRelease()) {
      const std::string path = game_ + "/" + name;
      fs::create_directories(fs::path(path).parent_path());
      ASSERT_TRUE(WriteWholeFile(path, bytes));
    }
    ASSERT_TRUE(WriteWholeFile(game_ + "/version_map.txt", installedMapText_));
    std::vector<JobFile> files = job_;
    for (JobFile& file : files) file.local = folder_ + "/" + file.local;
    watcher_ = std::make_unique<JobWatcher>(std::move(files));
  }

  void StartLauncher() {
    std::string error;
    ASSERT_TRUE(launcher_process_.Start(launcher_, &error)) << error;
    ASSERT_NE(screen_.WaitForMainWindow(), 0u);
  }

  // The first start asks for a confirmation; a start that resumes does not.
  // The pre-download runs once anything writes to the job's files.
  void StartPreDownloadFromThePanel() {
    const std::string before = watcher_->Fingerprint();
    const auto running = [&] { return Finished() || watcher_->Fingerprint() != before; };
    auto lastClick = std::chrono::steady_clock::time_point{};
    ASSERT_TRUE(Eventually([&] {
      if (running()) return true;
      if (screen_.VisibleWindow(kPreDownloadRole) != 0) {
        return screen_.ClickUntilClosed(kPreDownloadRole, kPreDownloadConfirmX, kPreDownloadConfirmY) &&
               Eventually(running, 5s);
      }
      // A click while the download runs would pause it: click again only when nothing came of the last one.
      if (std::chrono::steady_clock::now() - lastClick < 3s) return false;
      lastClick = std::chrono::steady_clock::now();
      const uint64_t window = screen_.VisibleWindow(kMainWindowRole);
      (void)(window != 0 && screen_.screen().ClickAt(window, kPreDownloadButtonX, kPreDownloadButtonY));
      return false;
    }, 60s)) << "the panel did not start the pre-download; the screen is in "
             << screen_.KeepScreenshot(screen_.VisibleWindow(kMainWindowRole), "pre_download_crash_failed.png");
  }

  bool Finished() {
    std::string map;
    return ReadWholeFile(folder_ + "/predownload_version_map.txt", &map) && map == nextMapText_;
  }

  void ExpectJobComplete(const std::string& when) {
    for (const JobFile& file : watcher_->files()) {
      std::string md5;
      int64_t size = 0;
      EXPECT_TRUE(FileMd5(file.local, &md5, &size) && md5 == file.md5) << when << ": " << file.uri;
    }
  }

  int ErrorBoxes() { return ErrorBoxRecords(collector_.Requests()); }

  CrashOutcome Run(int run, const CrashMoment& moment) {
    CrashOutcome outcome;
    outcome.run = run;
    outcome.moment = moment;
    PrepareRun(run);
    outcome.jobBytes = watcher_->JobBytes();
    CrashRunLog runLog(*nginx_, run);
    const int boxesBefore = ErrorBoxes();
    StartLauncher();
    StartPreDownloadFromThePanel();

    outcome.momentReached = Eventually([&] { return CrashMomentReached(moment, watcher_.get(), 0) || Finished(); }, 60s) && !Finished();
    launcher_process_.Kill();

    // The process is dead: what is on disk stays as it is until the restart.
    outcome.bytesOnDiskAtKill = watcher_->BytesOnDisk();
    if (Finished()) ExpectJobComplete("the final map named before every file was done");
    runLog.MarkKill(*watcher_);

    if (!Finished()) {
      StartLauncher();
      StartPreDownloadFromThePanel();
      (void)Eventually([&] { return Finished(); }, 60s);
    }
    outcome.finished = Finished();
    outcome.errorBoxes = ErrorBoxes() - boxesBefore;
    launcher_process_.Kill();

    runLog.Account(*watcher_, &outcome);
    ExpectJobComplete("after the restart");
    std::string installedMap;
    EXPECT_TRUE(ReadWholeFile(game_ + "/version_map.txt", &installedMap) && installedMap == installedMapText_)
        << "a pre-download must leave the installed game as it is";
    ExpectResumedCleanly(outcome);
    std::error_code removed;
    fs::remove_all(launcher_, removed);
    return outcome;
  }

  TempHome home_;
  TempFolder served_;
  FaultServer collector_;
  SessionBus bus_;
  LauncherScreen screen_;
  std::unique_ptr<NginxServer> nginx_;
  std::string nextMapText_, installedMapText_;
  states::VersionMap patches_;
  std::vector<JobFile> job_;  // local: the name inside the version folder
  std::string launcher_, game_, folder_;
  std::unique_ptr<JobWatcher> watcher_;
  LauncherProcess launcher_process_;
};

TEST_F(PreDownloadCrash, KilledAtSeededMomentsThePreDownloadResumesWithoutRefetchingSavedBytes) {
  const std::vector<CrashMoment> moments =
      PlanCrashMoments(kSeed, kRuns, {kJob}, {CrashKind::kBytesReceived, CrashKind::kResumeSaved});
  std::vector<CrashOutcome> outcomes;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    outcomes.push_back(Run(run, moments[run]));
    if (HasFatalFailure()) break;
  }
  PrintCrashTable(kSeed, outcomes);
}

}  // namespace
}  // namespace zrn::test
