#include "tools/dlbench/sync_probe.h"

#include <atomic>
#include <chrono>

extern "C" int __real_fdatasync(int fd);  // NOLINT: linker-provided name
extern "C" int __real_syncfs(int fd);     // NOLINT: linker-provided name

namespace zrn::dlbench {

namespace {

// The wrapped libc call has no object to hang state on.
std::atomic<bool> skipping{false};
std::atomic<int64_t> callCount{0};
std::atomic<int64_t> nanoseconds{0};

}  // namespace

void SyncProbe::SetSkip(bool skip) { skipping = skip; }

SyncTotals SyncProbe::Totals() {
  return {callCount.load(), static_cast<double>(nanoseconds.load()) / 1e9};
}

}  // namespace zrn::dlbench

namespace {

// Counts and times one flush (or leaves it out).
int Probed(int (*flush)(int), int fd) {
  using namespace zrn::dlbench;
  callCount += 1;
  if (skipping) return 0;
  const auto start = std::chrono::steady_clock::now();
  const int result = flush(fd);
  nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace

extern "C" int __wrap_fdatasync(int fd) { return Probed(&__real_fdatasync, fd); }  // NOLINT: linker-provided name

// The verifier's flush of a whole file system for a batch of files counts as one flush.
extern "C" int __wrap_syncfs(int fd) { return Probed(&__real_syncfs, fd); }  // NOLINT: linker-provided name
