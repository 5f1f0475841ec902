#include "platform/thread_priority.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace zrn::platform {

namespace {

// ioprio_set/ioprio_get have no C library wrapper.
constexpr int kIoprioWhoProcess = 1;  // a single thread, by its id
constexpr int kIoprioClassShift = 13;
constexpr int kLowestNice = 19;

int IoprioValue(int ioClass, int level) { return (ioClass << kIoprioClassShift) | level; }

bool SetIoprio(pid_t tid, int value) {
  return ::syscall(SYS_ioprio_set, kIoprioWhoProcess, static_cast<int>(tid), value) == 0;
}

bool SetPolicy(pid_t tid, int policy) {
  sched_param param{};
  param.sched_priority = 0;
  return ::sched_setscheduler(tid, policy, &param) == 0;
}

bool SetNice(pid_t tid, int nice) { return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0; }

// An unprivileged thread may only go back to a lower nice value (or out of
// the idle class) within its soft nice limit; the soft limit may be raised
// up to the hard one.
void RaiseNiceLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  (void)::setrlimit(RLIMIT_NICE, &limit);
}

}  // namespace

ThreadPriority::ThreadPriority(pid_t tid) : tid_(tid), normal_(Read(tid).value_or(Level{})) {}

pid_t ThreadPriority::CurrentThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

std::optional<ThreadPriority::Level> ThreadPriority::Read(pid_t tid) {
  Level level;
  level.policy = ::sched_getscheduler(tid);
  if (level.policy < 0) return std::nullopt;
  errno = 0;
  level.nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  if (errno != 0) return std::nullopt;
  const long io = ::syscall(SYS_ioprio_get, kIoprioWhoProcess, static_cast<int>(tid));
  if (io < 0) return std::nullopt;
  level.ioClass = static_cast<int>(io >> kIoprioClassShift);
  level.ioLevel = static_cast<int>(io & ((1 << kIoprioClassShift) - 1));
  return level;
}

bool ThreadPriority::Lower() {
  // A thread whose CPU class could not come back keeps its normal level
  // from before; only the I/O class needs setting again.
  if (!lowered_) {
    if (const auto now = Read(tid_)) normal_ = *now;
  }
  const bool cpu = SetPolicy(tid_, SCHED_IDLE) || SetNice(tid_, kLowestNice);
  const bool io = SetIoprio(tid_, IoprioValue(kIoClassIdle, 0));
  lowered_ = lowered_ || cpu || io;
  return cpu || io;
}

bool ThreadPriority::Raise() {
  if (!lowered_) return true;
  const bool io = SetIoprio(tid_, IoprioValue(normal_.ioClass, normal_.ioLevel));
  RaiseNiceLimit();
  const bool cpu = SetPolicy(tid_, normal_.policy) && SetNice(tid_, normal_.nice);
  // Still lowered when the CPU class stays: its normal level is kept for a
  // later try.
  lowered_ = !cpu;
  return io && cpu;
}

}  // namespace zrn::platform
