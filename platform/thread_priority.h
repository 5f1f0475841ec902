// The CPU and disk priority of one thread of this process, by its kernel
// thread id. Lowering puts the thread in the idle scheduling class (or at the
// highest nice value where the kernel refuses that) and the idle I/O class,
// so it only gets the CPU and the disk when nothing else wants them; Raise
// brings back what it had before. Any thread may change any registered thread.
#pragma once

#include <sys/types.h>

#include <optional>

namespace zrn::platform {

class ThreadPriority {
 public:
  // What the kernel says about a thread: scheduling policy (SCHED_OTHER,
  // SCHED_IDLE, ...), nice value and I/O class (IOPRIO_CLASS_*, 0 = none set,
  // which follows the nice value).
  struct Level {
    int policy = 0;
    int nice = 0;
    int ioClass = 0;
    int ioLevel = 0;
    bool operator==(const Level&) const = default;
  };

  static constexpr int kIoClassNone = 0;
  static constexpr int kIoClassIdle = 3;

  // Remembers the thread's present level as its normal one.
  explicit ThreadPriority(pid_t tid);

  // The calling thread's kernel id.
  [[nodiscard]] static pid_t CurrentThreadId();
  // The thread's level, or nothing when it cannot be read (it has ended).
  [[nodiscard]] static std::optional<Level> Read(pid_t tid);

  // Idle CPU class (nice 19 where that is refused) and idle I/O class. False
  // when neither could be set.
  bool Lower();
  // Back to the normal level. The I/O class always comes back; the CPU class
  // only where the kernel lets this process raise a priority again (root,
  // CAP_SYS_NICE or a nice limit that allows it): false otherwise, and the
  // thread then stays at the idle CPU class.
  bool Raise();

  [[nodiscard]] pid_t tid() const { return tid_; }
  [[nodiscard]] bool lowered() const { return lowered_; }

 private:
  pid_t tid_;
  Level normal_;
  bool lowered_ = false;
};

}  // namespace zrn::platform
