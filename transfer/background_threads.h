// The threads that move, write and hash downloaded bytes: the worker while it
// pumps transfers, the verifier and its flush helpers, the progress saver.
// While a game runs they are put in the background (idle CPU and I/O class)
// together, so the game's frames never wait for them; they come back when it
// ends. A thread is a member from its Membership's construction to its
// destruction, which must happen on that thread before it ends (a thread id
// that outlives its thread could name another one later).
//
// Thread: any; members join and leave on their own threads, the worker
// switches the level.
#pragma once

#include <sys/types.h>

#include <map>
#include <mutex>
#include <vector>

#include "platform/thread_priority.h"

namespace zrn {

class BackgroundThreads {
 public:
  // The calling thread's membership, for its lifetime.
  class Membership {
   public:
    explicit Membership(BackgroundThreads* group);  // null: no group, nothing happens
    ~Membership();
    Membership(const Membership&) = delete;
    Membership& operator=(const Membership&) = delete;

   private:
    BackgroundThreads* group_;
    pid_t tid_;
  };

  BackgroundThreads() = default;
  BackgroundThreads(const BackgroundThreads&) = delete;
  BackgroundThreads& operator=(const BackgroundThreads&) = delete;

  // Lowers or raises every member; members that join later take the same
  // level at once.
  void SetBackground(bool background);
  [[nodiscard]] bool background() const;
  // Kernel ids of the members.
  [[nodiscard]] std::vector<pid_t> Members() const;

 private:
  void Join(pid_t tid);
  void Leave(pid_t tid);

  mutable std::mutex mutex_;
  bool background_ = false;                           // guarded by mutex_
  std::map<pid_t, platform::ThreadPriority> members_;  // guarded by mutex_
};

}  // namespace zrn
