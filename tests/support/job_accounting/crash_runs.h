// The plan and the outcome table of crash tests: seeded moments at which a
// launcher job is killed, and one table row per run for bench/RESULTS.md.
// Test thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/job_accounting/job_accounting.h"

namespace zrn::test {

enum class CrashKind { kBytesReceived, kResumeSaved, kMovedIntoPlace };

struct CrashMoment {
  std::string job;
  CrashKind kind = CrashKind::kBytesReceived;
  double fraction = 0;  // kBytesReceived: share of the job's bytes on disk
  int count = 0;        // kResumeSaved: saves seen; kMovedIntoPlace: files replaced
};

// `runs` moments: the jobs in turn, each job's kinds in turn, the amounts
// from `seed`.
[[nodiscard]] std::vector<CrashMoment> PlanCrashMoments(uint32_t seed, int runs, const std::vector<std::string>& jobs,
                                                        const std::vector<CrashKind>& kinds);

// Whether the job has come as far as the moment names; `moved` counts the
// files replaced in the installation so far.
[[nodiscard]] bool CrashMomentReached(const CrashMoment& moment, JobWatcher* watcher, int moved);

struct CrashOutcome {
  int run = 0;
  CrashMoment moment;
  bool momentReached = false;
  int64_t bytesOnDiskAtKill = 0;
  int64_t jobBytes = 0;
  int64_t savedBytesAtKill = 0;
  int movedAtKill = -1;  // files replaced in the installation; -1 where the job replaces none
  int errorBoxes = 0;
  int64_t servedTwice = 0;
  int64_t savedServedAgain = 0;
  bool finished = false;
};

class NginxServer;

// One run's bookkeeping in nginx's access log: where the run began, the
// bytes the resume files vouched for at the kill, and a marker request
// between the kill and the restart (connections after the marker's are the
// restarted launcher's; nginx numbers them in order).
class CrashRunLog {
 public:
  CrashRunLog(const NginxServer& nginx, int run);

  // Right after the kill, before the restart.
  void MarkKill(const JobWatcher& watcher);
  // After the run: the bytes served twice and the saved bytes served again.
  void Account(const JobWatcher& watcher, CrashOutcome* outcome) const;

 private:
  const NginxServer& nginx_;
  size_t logStart_ = 0;
  std::string marker_;
  std::vector<SavedRange> saved_;
};

// What every resumed run must show: it finished, fetched no byte that a
// saved resume file covered and showed no error box.
void ExpectResumedCleanly(const CrashOutcome& outcome);

// The outcome table and the sum of bytes served twice, on standard output.
void PrintCrashTable(uint32_t seed, const std::vector<CrashOutcome>& outcomes);

// A game release of seeded files: the executable, two levels, shared assets,
// default resources and 16 small bundles.
[[nodiscard]] std::map<std::string, std::string> CrashTestRelease();
// Its next release: both levels changed here and there (a patch each), new
// shared assets of `addedAssetBytes`, bundles changed and added (whole files).
[[nodiscard]] std::map<std::string, std::string> CrashTestNextRelease(size_t addedAssetBytes);

}  // namespace zrn::test
