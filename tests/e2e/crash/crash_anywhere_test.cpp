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
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "patch/file_io.h"
#include "patch/json_util.h"
#include "patch/md5.h"
#include "states/version_map.h"
#include "tests/support/eventually.h"
#include "tests/support/fault_server.h"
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

std::map<std::string, std::string> OldRelease() {
  std::map<std::string, std::string> files = {
      {"ZERATHYN.exe", SeededBytes(200000, 1)},
      {"ZERATHYN_Data/level0", SeededBytes(1500000, 2)},
      {"ZERATHYN_Data/level1", SeededBytes(1000000, 3)},
      {"ZERATHYN_Data/sharedassets0.assets", SeededBytes(1200000, 4)},
      {"ZERATHYN_Data/Resources/unity_default_resources", SeededBytes(300000, 5)},
  };
  for (int i = 0; i < 16; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "ZERATHYN_Data/StreamingAssets/bundle_%02d", i);
    files[name] = SeededBytes(20000, 100 + i);
  }
  return files;
}

// Two files changed here and there (patches), a large file added, bundles
// changed and added (whole files).
std::map<std::string, std::string> NewRelease() {
  auto files = OldRelease();
  for (const char* name : {"ZERATHYN_Data/level0", "ZERATHYN_Data/level1"}) {
    std::string& bytes = files[name];
    for (size_t i = 0; i < bytes.size(); i += 7919) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
  }
  files["ZERATHYN_Data/sharedassets1.assets"] = SeededBytes(1200000, 40);
  for (int i = 0; i < 20; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "ZERATHYN_Data/StreamingAssets/bundle_%02d", i);
    if (i < 8 || i >= 16) files[name] = SeededBytes(20000, 200 + i);
  }
  return files;
}

enum class Phase { kInstall, kUpdate };
enum class Kind { kBytesReceived, kResumeSaved, kMovedIntoPlace };

const char* PhaseName(Phase phase) { return phase == Phase::kInstall ? "install" : "update by patches"; }
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kBytesReceived: return "bytes received";
    case Kind::kResumeSaved: return "after a resume save";
    case Kind::kMovedIntoPlace: return "moves/patches into place";
  }
  return "";
}

struct Moment {
  Phase phase = Phase::kInstall;
  Kind kind = Kind::kBytesReceived;
  double fraction = 0;  // kBytesReceived: share of the job's bytes on disk
  int count = 0;        // kResumeSaved: saves seen; kMovedIntoPlace: files replaced
};

// The moments: every phase and kind in turn, their amounts from the seed.
std::vector<Moment> PlanMoments() {
  std::mt19937 random(kSeed);
  std::vector<Moment> moments;
  const Kind kinds[] = {Kind::kBytesReceived, Kind::kResumeSaved, Kind::kMovedIntoPlace};
  for (int run = 0; run < kRuns; ++run) {
    Moment moment;
    moment.phase = run % 2 == 0 ? Phase::kInstall : Phase::kUpdate;
    moment.kind = kinds[(run / 2) % 3];
    moment.fraction = std::uniform_real_distribution<double>(0.05, 0.95)(random);
    moment.count = std::uniform_int_distribution<int>(1, moment.kind == Kind::kResumeSaved ? 3 : 12)(random);
    moments.push_back(moment);
  }
  return moments;
}

struct Outcome {
  int run = 0;
  Moment moment;
  bool momentReached = false;
  int64_t bytesOnDiskAtKill = 0;
  int64_t jobBytes = 0;
  int savesAtKill = 0;
  int movedAtKill = 0;
  int64_t savedBytesAtKill = 0;
  int errorBoxes = 0;
  int64_t servedTwice = 0;
  int64_t savedServedAgain = 0;
  bool finished = false;
};

class CrashAnywhere : public ::testing::Test {
 protected:
  void SetUp() override {
    NginxOptions options;
    options.documentRoot = served_.path();
    options.extraLocations = "location /game/ { limit_rate " + std::to_string(kRateBytesPerSecond) + "; }";
    nginx_ = std::make_unique<NginxServer>(options);
    Publish(kOld, OldRelease(), {});
    Publish(kNew, NewRelease(), {kOld});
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
  void PrepareRun(int run, Phase phase) {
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
    ASSERT_TRUE(WriteWholeFile(launcher_ + "/save/setting.json", JsonToText(settings)));
    std::vector<JobFile> files;
    const std::string base = std::string("/game/") + kNew + "/";
    if (phase == Phase::kInstall) {
      for (const auto& [name, entry] : newMap_) {
        files.push_back({update_ + "/" + name, base + name, entry.md5, entry.size});
      }
    } else {
      for (const auto& [name, bytes] : OldRelease()) {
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
  size_t CheckRequests(Phase phase) {
    const std::string base = std::string("/game/") + kNew + "/";
    const std::string uri = phase == Phase::kInstall ? base + "version_map.txt"
                                                     : base + "patchs/" + kOld + "/patch_list.txt";
    return CountRequests(nginx_->AccessLog(), uri);
  }

  // A resumed apply with nothing left to patch installs the map without a request.
  void AskForCheck(Phase phase) {
    const size_t before = CheckRequests(phase);
    ASSERT_TRUE(LauncherProcess::AskForGameCheck([&] { return CheckRequests(phase) > before || Finished(); }))
        << "the launcher never started the game check";
  }

  int ErrorBoxes() { return ErrorBoxRecords(collector_.Requests()); }

  bool Finished() {
    std::string map;
    return ReadWholeFile(game_ + "/version_map.txt", &map) && map == newMapText_ &&
           !FileExists(game_ + "/tmp_version_map.txt");
  }

  // What the frozen or running launcher has done so far.
  struct Progress {
    int64_t bytesOnDisk = 0;
    int saves = 0;
    int moved = 0;
  };

  // What the watched job shows now; resume saves count those seen so far.
  Progress Observe() {
    Progress progress;
    progress.bytesOnDisk = watcher_->BytesOnDisk();
    progress.saves = watcher_->CountResumeSaves();
    for (const auto& [name, inode] : baseline_) {
      const ino_t now = Inode(game_ + "/" + name);
      if (now != 0 && now != inode) ++progress.moved;
    }
    return progress;
  }

  bool Reached(const Moment& moment, const Progress& progress, int64_t jobBytes) {
    switch (moment.kind) {
      case Kind::kBytesReceived: return progress.bytesOnDisk >= static_cast<int64_t>(moment.fraction * jobBytes);
      case Kind::kResumeSaved: return progress.saves >= moment.count;
      case Kind::kMovedIntoPlace: return progress.moved >= moment.count;
    }
    return false;
  }

  // Every file of the map as the server has it.
  void ExpectGameMatches(const states::VersionMap& map, const std::string& when) {
    for (const auto& [name, entry] : map) {
      std::string md5;
      int64_t size = 0;
      EXPECT_TRUE(FileMd5(game_ + "/" + name, &md5, &size) && md5 == entry.md5) << when << ": " << name;
    }
  }

  Outcome Run(int run, const Moment& moment) {
    Outcome outcome;
    outcome.run = run;
    outcome.moment = moment;
    PrepareRun(run, moment.phase);
    outcome.jobBytes = watcher_->JobBytes();
    const size_t logStart = LineCount(nginx_->AccessLog());
    const int boxesBefore = ErrorBoxes();
    StartLauncher();
    AskForCheck(moment.phase);

    outcome.momentReached = Eventually([&] { return Reached(moment, Observe(), outcome.jobBytes) || Finished(); },
                                       60s) && !Finished();
    KillLauncher();

    // The process is dead: what is on disk stays as it is until the restart.
    const Progress frozen = Observe();
    outcome.bytesOnDiskAtKill = frozen.bytesOnDisk;
    outcome.savesAtKill = frozen.saves;
    outcome.movedAtKill = frozen.moved;
    std::string map;
    if (ReadWholeFile(game_ + "/version_map.txt", &map) && map == newMapText_) {
      ExpectGameMatches(newMap_, "new version_map.txt before every file was in place");
    }
    const std::vector<SavedRange> saved = watcher_->SavedRanges();
    outcome.savedBytesAtKill = Total(saved);
    const std::string marker = "/restart-marker-" + std::to_string(run);
    EXPECT_TRUE(RequestMarker(nginx_->BaseUrl(), marker, nginx_->caFile()));

    StartLauncher();
    // A check that fails shows the error box; the player's retry is another check.
    for (int chain = 0; chain < 3 && !Finished(); ++chain) {
      AskForCheck(moment.phase);
      const int boxes = ErrorBoxes();
      (void)Eventually([&] { return Finished() || ErrorBoxes() > boxes; }, 60s);
    }
    outcome.finished = Finished();
    outcome.errorBoxes = ErrorBoxes() - boxesBefore;
    KillLauncher();

    const std::string log = nginx_->AccessLog();
    outcome.servedTwice = BytesServedTwice(ServedForJob(log, logStart, watcher_->files()));
    outcome.savedServedAgain =
        SavedBytesServedAgain(ServedAfter(log, MarkerConnection(log, marker), watcher_->files()), saved);
    ExpectGameMatches(newMap_, "after the restart");
    EXPECT_TRUE(outcome.finished) << "the new version_map.txt was not installed";
    EXPECT_EQ(outcome.savedServedAgain, 0) << "bytes a saved resume file covered were fetched again";
    EXPECT_EQ(outcome.errorBoxes, 0) << "the resumed check failed and showed the error box";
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

std::string Row(const Outcome& o) {
  std::ostringstream row;
  row << "| " << o.run + 1 << " | " << PhaseName(o.moment.phase) << " | " << KindName(o.moment.kind) << " (";
  if (o.moment.kind == Kind::kBytesReceived) {
    row << static_cast<int>(o.moment.fraction * 100) << " %";
  } else {
    row << o.moment.count;
  }
  row << ") | " << (o.momentReached ? "" : "not reached; ") << o.bytesOnDiskAtKill << " / " << o.jobBytes
      << " B on disk, " << o.savedBytesAtKill << " B in resume files, " << o.movedAtKill << " files in place | "
      << (o.finished ? "complete" : "INCOMPLETE") << (o.errorBoxes > 0 ? ", error boxes: " : "")
      << (o.errorBoxes > 0 ? std::to_string(o.errorBoxes) : "") << " | " << o.servedTwice << " | "
      << o.savedServedAgain << " |";
  return row.str();
}

TEST_F(CrashAnywhere, KilledAtSeededMomentsTheLauncherFinishesCorrectlyWithoutRefetchingSavedBytes) {
  const std::vector<Moment> moments = PlanMoments();
  std::vector<Outcome> outcomes;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    outcomes.push_back(Run(run, moments[run]));
    if (HasFatalFailure()) break;
  }
  std::cout << "| run | job | moment (seed " << kSeed << ") | at the kill | end | bytes served twice | "
               "saved bytes served again |\n|---|---|---|---|---|---|---|\n";
  int64_t twice = 0;
  for (const Outcome& outcome : outcomes) {
    std::cout << Row(outcome) << "\n";
    twice += outcome.servedTwice;
  }
  std::cout << "bytes served twice in all: " << twice << "\n";
}

}  // namespace
}  // namespace zrn::test
