// What the kernel says about a thread's CPU and I/O priority, for tests of
// the threads that give way to the game.
#pragma once

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/thread_priority.h"

namespace zrn::test {

// Root, CAP_SYS_NICE or a nice limit of 20 lets this process bring a thread
// back from the idle class; elsewhere the way back cannot be tested.
inline bool MayRaiseThreadsAgain() {
  rlimit limit{};
  return ::geteuid() == 0 || (::getrlimit(RLIMIT_NICE, &limit) == 0 && limit.rlim_max >= 20);
}

// Idle for the CPU (the idle class, or nice 19 where that is refused) and the disk.
inline bool InBackground(pid_t tid) {
  const auto level = platform::ThreadPriority::Read(tid);
  return level && (level->policy == SCHED_IDLE || level->nice == 19) &&
         level->ioClass == platform::ThreadPriority::kIoClassIdle;
}

// The nice value the process was started with (0, or what `nice` gave the
// test run), read before any test moves a thread.
inline const int kNiceAtStart = ::getpriority(PRIO_PROCESS, 0);

// The level a thread of this process starts with.
inline bool AtNormalLevel(pid_t tid) {
  const auto level = platform::ThreadPriority::Read(tid);
  return level && level->policy == SCHED_OTHER && level->nice == kNiceAtStart &&
         level->ioClass != platform::ThreadPriority::kIoClassIdle;
}

}  // namespace zrn::test
