/*
 * Plans seeded crash moments for kill-and-resume tests, decides whether a running job has reached
 * one, keeps one run's access-log bookkeeping around the kill, checks and prints the outcome rows,
 * and builds the two seeded releases the tests install and update. CrashRunLog must see MarkKill
 * before Account: the saved ranges and the marker request recorded at the kill are what Account
 * measures the restarted launcher against. CrashMomentReached reads a JobWatcher that changes
 * between calls, so it is polled while the job runs.
 */
#include "tests/support/job_accounting/crash_runs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <random>
#include <sstream>

#include "tests/support/nginx_server.h"
#include "tests/support/publishing/test_release.h"

namespace zrn::test {
namespace {

// Labels for the table's moment column; the empty string is only reached for a value outside the
// three kinds.
const char* KindName(CrashKind kind) {
  switch (kind) {
    case CrashKind::kBytesReceived: return "bytes received";
    case CrashKind::kResumeSaved: return "after a resume save";
    case CrashKind::kMovedIntoPlace: return "moves/patches into place";
  }
  return "";
}

// One markdown row: the run is printed 1-based, and a byte moment shows its fraction as a
// truncated percent (0.537 gives "53 %") while the other kinds show their count.
std::string Row(const CrashOutcome& o) {
  std::ostringstream row;
  row << "| " << o.run + 1 << " | " << o.moment.job << " | " << KindName(o.moment.kind) << " (";
  if (o.moment.kind == CrashKind::kBytesReceived) {
    row << static_cast<int>(o.moment.fraction * 100) << " %";
  } else {
    row << o.moment.count;
  }
  // The "not reached; " prefix marks a run killed before the planned moment was seen.
  row << ") | " << (o.momentReached ? "" : "not reached; ") << o.bytesOnDiskAtKill << " / " << o.jobBytes
      << " B on disk, " << o.savedBytesAtKill << " B in resume files";
  // movedAtKill stays -1 for a job that replaces no files, so that part is left out.
  if (o.movedAtKill >= 0) row << ", " << o.movedAtKill << " files in place";
  row << " | " << (o.finished ? "complete" : "INCOMPLETE")
      << (o.errorBoxes > 0 ? ", error boxes: " + std::to_string(o.errorBoxes) : "") << " | " << o.servedTwice
      << " | " << o.savedServedAgain << " |";
  return row.str();
}

// Two digits keep the names in index order as map keys: 7 gives "bundle_07", which sorts before
// "bundle_10".
std::string BundleName(int i) {
  char name[64];
  std::snprintf(name, sizeof name, "ZERATHYN_Data/StreamingAssets/bundle_%02d", i);
  return name;
}

}  // namespace

// The job changes every run and the kind after each full pass over the jobs: jobs {A, B}, kinds
// {X, Y}, 5 runs give A/X, B/X, A/Y, B/Y, A/X. The same seed and arguments give the same plan.
std::vector<CrashMoment> PlanCrashMoments(uint32_t seed, int runs, const std::vector<std::string>& jobs,
                                          const std::vector<CrashKind>& kinds) {
  std::mt19937 random(seed);
  std::vector<CrashMoment> moments;
  for (int run = 0; run < runs; ++run) {
    CrashMoment moment;
    moment.job = jobs[run % jobs.size()];
    moment.kind = kinds[(run / jobs.size()) % kinds.size()];
    // Drawn for every kind, so the fraction lies in [0.05, 0.95) and never asks for a kill at zero
    // bytes.
    moment.fraction = std::uniform_real_distribution<double>(0.05, 0.95)(random);
    // Resume-save moments take 1 to 3 saves, the others 1 to 12.
    moment.count = std::uniform_int_distribution<int>(1, moment.kind == CrashKind::kResumeSaved ? 3 : 12)(random);
    moments.push_back(moment);
  }
  return moments;
}

// A byte moment compares against the truncated share: fraction 0.25 of a 4,200,000-byte job is
// reached at 1,050,000 bytes on disk. The watcher is a pointer because CountResumeSaves updates
// it; saves made between two polls that leave one changed text count once.
bool CrashMomentReached(const CrashMoment& moment, JobWatcher* watcher, int moved) {
  switch (moment.kind) {
    case CrashKind::kBytesReceived:
      return watcher->BytesOnDisk() >= static_cast<int64_t>(moment.fraction * watcher->JobBytes());
    case CrashKind::kResumeSaved: return watcher->CountResumeSaves() >= moment.count;
    case CrashKind::kMovedIntoPlace: return moved >= moment.count;
  }
  return false;
}

// logStart_ is the log's line count now, so Account only counts this run's requests; the per-run
// marker path keeps MarkerConnection, which takes the first match in the whole log, from finding
// an earlier run's marker.
CrashRunLog::CrashRunLog(const NginxServer& nginx, int run)
    : nginx_(nginx), logStart_(LineCount(nginx.AccessLog())), marker_("/restart-marker-" + std::to_string(run)) {}

void CrashRunLog::MarkKill(const JobWatcher& watcher) {
  // Taken before the restart, while the resume files still hold what the killed launcher wrote.
  saved_ = watcher.SavedRanges();
  EXPECT_TRUE(RequestMarker(nginx_.BaseUrl(), marker_, nginx_.caFile()));
}

// servedTwice covers the whole run from logStart_; savedServedAgain only counts requests on
// connections after the marker's, and with no marker found (-1) every connection counts.
void CrashRunLog::Account(const JobWatcher& watcher, CrashOutcome* outcome) const {
  const std::string log = nginx_.AccessLog();
  outcome->savedBytesAtKill = Total(saved_);
  outcome->servedTwice = BytesServedTwice(ServedForJob(log, logStart_, watcher.files()));
  outcome->savedServedAgain =
      SavedBytesServedAgain(ServedAfter(log, MarkerConnection(log, marker_), watcher.files()), saved_);
}

void ExpectResumedCleanly(const CrashOutcome& outcome) {
  EXPECT_TRUE(outcome.finished) << "the " << outcome.moment.job << " did not complete";
  EXPECT_EQ(outcome.savedServedAgain, 0) << "bytes a saved resume file covered were fetched again";
  EXPECT_EQ(outcome.errorBoxes, 0) << "the resumed " << outcome.moment.job << " showed the error box";
}

void PrintCrashTable(uint32_t seed, const std::vector<CrashOutcome>& outcomes) {
  // Header and separator lines of a markdown table, then one row per outcome and the sum.
  std::cout << "| run | job | moment (seed " << seed << ") | at the kill | end | bytes served twice | "
               "saved bytes served again |\n|---|---|---|---|---|---|---|\n";
  int64_t twice = 0;
  for (const CrashOutcome& outcome : outcomes) {
    std::cout << Row(outcome) << "\n";
    twice += outcome.servedTwice;
  }
  std::cout << "bytes served twice in all: " << twice << "\n";
}

std::map<std::string, std::string> CrashTestRelease() {
  std::map<std::string, std::string> files = {
      {"ZERATHYN.exe", SeededBytes(200000, 1)},
      {"ZERATHYN_Data/level0", SeededBytes(1500000, 2)},
      {"ZERATHYN_Data/level1", SeededBytes(1000000, 3)},
      {"ZERATHYN_Data/sharedassets0.assets", SeededBytes(1200000, 4)},
      {"ZERATHYN_Data/Resources/unity_default_resources", SeededBytes(300000, 5)},
  };
  // Seeds 100 to 115 give each bundle its own content.
  for (int i = 0; i < 16; ++i) files[BundleName(i)] = SeededBytes(20000, 100 + i);
  return files;
}

// Both levels keep their size and differ only at every 7919th byte, so each needs a patch rather
// than a new file.
std::map<std::string, std::string> CrashTestNextRelease(size_t addedAssetBytes) {
  auto files = CrashTestRelease();
  for (const char* name : {"ZERATHYN_Data/level0", "ZERATHYN_Data/level1"}) {
    std::string& bytes = files[name];
    for (size_t i = 0; i < bytes.size(); i += 7919) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
  }
  // A file the first release lacks, so the update must fetch it whole.
  files["ZERATHYN_Data/sharedassets1.assets"] = SeededBytes(addedAssetBytes, 40);
  for (int i = 0; i < 20; ++i) {
    // Bundles 0 to 7 get new seeds and so new content, 8 to 15 stay as released, and 16 to 19 are
    // added.
    if (i < 8 || i >= 16) files[BundleName(i)] = SeededBytes(20000, 200 + i);
  }
  return files;
}

}  // namespace zrn::test
