// Crash anywhere: launcher.exe, as a real process, is killed with SIGKILL at
// seeded moments of a first install and of an update by patches (while bytes
// arrive, right after a resume file was saved, while files are moved or
// patched into place), started again and asked to finish. Every run must end
// with the server's files and map; while the process lies dead the new
// "version_map.txt" may only be there when every file is; and no byte that a
// saved resume file covered may be fetched again. nginx (TLS, HTTP/2, a rate
// cap per request so that a download lasts long enough to be interrupted)
// serves a release made by zrn-publish; its access log tells which bytes were
// served. The outcome table is printed for bench/RESULTS.md.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <thread>

#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "states/version_map.h"
#include "tests/support/eventually.h"
#include "tests/support/fault_server.h"
#include "tests/support/job_accounting/crash_runs.h"
#include "tests/support/job_accounting/job_accounting.h"
#include "tests/support/launcher_process.h"
#include "tests/support/nginx_server.h"
#include "tests/support/publishing/test_release.h"
#include "tests/support/temp_folder.h"
#include "tools/publish/gate_writer.h"

namespace zrn::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kOld[] = "1_0_0";
constexpr char kNew[] = "1_0_1";
constexpr int kRuns = 20;
constexpr uint32_t kSeed = 14;
constexpr int64_t kRateBytesPerSecond = 1048576;  // nginx limit_rate of every game file

constexpr char kInstall[] = "install";
constexpr char kUpdate[] = "update by patches";

class CrashAnywhere : public ::testing::Test {
 protected:
  void SetUp() override {
    NginxOptions options;
    options.documentRoot = served_.path();
    options.extraLocations = "location /game/ { limit_rate " + std::to_string(kRateBytesPerSecond) + "; }";
    nginx_ = std::make_unique<NginxServer>(options);
    Publish(kOld, CrashTestRelease(), {});
    Publish(kNew, CrashTestNextRelease(1200000), {kOld});
    publish::GateRequest gate;
    gate.root = served_.path();
    gate.bases = {nginx_->BaseUrl()};
    gate.game_version = kNew;
    std::string path, error;
    ASSERT_TRUE(publish::GateWriter::Write(gate, &path, &error)) << error;
    ASSERT_TRUE(ReadWholeFile(served_.Join(std::string("game/") + kNew + "/version_map.txt"), &newMapText_));
    ASSERT_TRUE(ReadWholeFile(served_.Join(std::string("game/") + kOld + "/version_map.txt"), &oldMapText_));
    ASSERT_TRUE(states::ReadVersionMapText(newMapText_, &newMap_));
    ASSERT_TRUE(states::ReadVersionMapText(oldMapText_, &oldMap_));
    newMap_.erase("version");
    oldMap_.erase("version");
    std::string patchList;
    ASSERT_TRUE(ReadWholeFile(
        served_.Join(std::string("game/") + kNew + "/patchs/" + kOld + "/patch_list.txt"), &patchList));
    ASSERT_TRUE(states::ReadVersionMapText(patchList, &patches_));
    ASSERT_FALSE(patches_.empty());
  }

  void TearDown() override { KillLauncher(); }

  void Publish(const std::string& version, const std::map<std::string, std::string>& files,
               std::vector<std::string> patchFrom) {
    PublishRelease(served_.path(), version, files, std::move(patchFrom));
  }

  // A launcher folder of its own for the run; for an update, the old release
  // installed in its game folder.
  void PrepareRun(int run, const std::string& job) {
    launcher_ = home_.Join("run" + std::to_string(run));
    game_ = launcher_ + "/Zerathyn Game";
    update_ = launcher_ + "/update";
    fs::create_directories(launcher_ + "/save");
    const std::string exe = launcher_ + "/launcher.exe";
    std::error_code ignored;
    fs::create_hard_link(BinDir() + "/launcher.exe", exe, ignored);
    if (ignored) {
      ASSERT_TRUE(CopyFileReplacing(BinDir() + "/launcher.exe", exe));
    }
    Json::Value settings(Json::objectValue);
    settings["GateURLs"].append(nginx_->BaseUrl() + "gate/");
    settings["CaFile"] = nginx_->caFile();
    settings["TrackURL"] = collector_.BaseUrl() + "track";
    settings["AllowPlainHttp"] = true;  // the collector stand-in speaks plain http
    ASSERT_TRUE(WriteWholeFile(launcher_ + "/save/setting.json", JsonToText(settings)));
    std::vector<JobFile> files;
    const std::string base = std::string("/game/") + kNew + "/";
    if (job == kInstall) {
      for (const auto& [name, entry] : newMap_) {
        files.push_back({update_ + "/" + name, base + name, entry.md5, entry.size});
      }
    } else {
      for (const auto& [name, bytes] : CrashTestRelease()) {
        const std::string path = game_ + "/" + name;
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(WriteWholeFile(path, bytes));
      }
      ASSERT_TRUE(WriteWholeFile(game_ + "/version_map.txt", oldMapText_));
      for (const auto& [name, entry] : newMap_) {
        auto old = oldMap_.find(name);
        if (old != oldMap_.end() && old->second.md5 == entry.md5) continue;
        auto patch = patches_.find(name);
        if (patch != patches_.end()) {
          files.push_back({update_ + "/" + name + ".patch", base + "patchs/" + kOld + "/" + name + ".patch",
                           patch->second.md5, patch->second.size});
        } else {
          files.push_back({update_ + "/" + name, base + name, entry.md5, entry.size});
        }
      }
    }
    watcher_ = std::make_unique<JobWatcher>(std::move(files));
    baseline_.clear();
    for (const auto& [name, entry] : newMap_) baseline_[name] = Inode(game_ + "/" + name);
  }

  static ino_t Inode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
  }

  void StartLauncher() {
    std::string error;
    ASSERT_TRUE(launcher_process_.Start(launcher_, &error)) << error;
  }

  void KillLauncher() { launcher_process_.Kill(); }

  // A request only a game check makes: the map for an install; the patch
  // list for an update, whose idle poll fetches the map as well.
  size_t CheckRequests(const std::string& job) {
    const std::string base = std::string("/game/") + kNew + "/";
    const std::string uri = job == kInstall ? base + "version_map.txt"
                                                     : base + "patchs/" + kOld + "/patch_list.txt";
    return CountRequests(nginx_->AccessLog(), uri);
  }

  // A resumed apply with nothing left to patch installs the map without a request.
  void AskForCheck(const std::string& job) {
    const size_t before = CheckRequests(job);
    ASSERT_TRUE(LauncherProcess::AskForGameCheck([&] { return CheckRequests(job) > before || Finished(); }))
        << "the launcher never started the game check";
  }

  int ErrorBoxes() { return ErrorBoxRecords(collector_.Requests()); }

  bool Finished() {
    std::string map;
    return ReadWholeFile(game_ + "/version_map.txt", &map) && map == newMapText_ &&
           !FileExists(game_ + "/tmp_version_map.txt");
  }

  // Files of the installation replaced so far.
  int Moved() const {
    int moved = 0;
    for (const auto& [name, inode] : baseline_) {
      const ino_t now = Inode(game_ + "/" + name);
      if (now != 0 && now != inode) ++moved;
    }
    return moved;
  }

  // Every file of the map as the server has it.
  void ExpectGameMatches(const states::VersionMap& map, const std::string& when) {
    for (const auto& [name, entry] : map) {
      std::string md5;
      int64_t size = 0;
      EXPECT_TRUE(FileMd5(game_ + "/" + name, &md5, &size) && md5 == entry.md5) << when << ": " << name;
    }
  }

  CrashOutcome Run(int run, const CrashMoment& moment) {
    CrashOutcome outcome;
    outcome.run = run;
    outcome.moment = moment;
    PrepareRun(run, moment.job);
    outcome.jobBytes = watcher_->JobBytes();
    CrashRunLog runLog(*nginx_, run);
    const int boxesBefore = ErrorBoxes();
    StartLauncher();
    AskForCheck(moment.job);

    outcome.momentReached =
        Eventually([&] { return CrashMomentReached(moment, watcher_.get(), Moved()) || Finished(); }, 60s) &&
        !Finished();
    KillLauncher();

    // The process is dead: what is on disk stays as it is until the restart.
    outcome.bytesOnDiskAtKill = watcher_->BytesOnDisk();
    outcome.movedAtKill = Moved();
    std::string map;
    if (ReadWholeFile(game_ + "/version_map.txt", &map) && map == newMapText_) {
      ExpectGameMatches(newMap_, "new version_map.txt before every file was in place");
    }
    runLog.MarkKill(*watcher_);

    StartLauncher();
    // A check that fails shows the error box; the player's retry is another check.
    for (int chain = 0; chain < 3 && !Finished(); ++chain) {
      AskForCheck(moment.job);
      const int boxes = ErrorBoxes();
      (void)Eventually([&] { return Finished() || ErrorBoxes() > boxes; }, 60s);
    }
    outcome.finished = Finished();
    outcome.errorBoxes = ErrorBoxes() - boxesBefore;
    KillLauncher();

    runLog.Account(*watcher_, &outcome);
    ExpectGameMatches(newMap_, "after the restart");
    ExpectResumedCleanly(outcome);
    std::error_code removed;
    fs::remove_all(launcher_, removed);
    return outcome;
  }

  TempHome home_;
  TempFolder served_;
  FaultServer collector_;
  std::unique_ptr<NginxServer> nginx_;
  std::string newMapText_, oldMapText_;
  states::VersionMap newMap_, oldMap_, patches_;
  std::string launcher_, game_, update_;
  std::unique_ptr<JobWatcher> watcher_;
  std::map<std::string, ino_t> baseline_;
  LauncherProcess launcher_process_;
};

TEST_F(CrashAnywhere, KilledAtSeededMomentsTheLauncherFinishesCorrectlyWithoutRefetchingSavedBytes) {
  const std::vector<CrashMoment> moments = PlanCrashMoments(
      kSeed, kRuns, {kInstall, kUpdate},
      {CrashKind::kBytesReceived, CrashKind::kResumeSaved, CrashKind::kMovedIntoPlace});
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
