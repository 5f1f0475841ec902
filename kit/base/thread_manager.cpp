/*
 * Keeps one process-wide map from id to the registering thread's loop and thread, guarded by a
 * single mutex, plus a per-thread id. Posting looks the id up under that mutex and forwards the
 * task to the loop, refusing ids that are not registered. A repeated task re-posts itself through
 * a shared Repetition record until its count is spent or the owner's token expires.
 */
#include "kit/base/thread_manager.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace kit {

namespace {

struct Registration {
  MessageLoop* loop;
  std::thread::id owner;
};

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<int, Registration>& Registry() {
  static std::map<int, Registration> registry;
  return registry;
}

// Thread-local, so each thread sees only its own registration; it is -1 until RegisterThread runs
// on that thread.
thread_local int currentThreadId = -1;

struct Repetition {
  int id;
  std::weak_ptr<char> owner;
  Task task;
  Micros delay;
};

void Repeat(const std::shared_ptr<Repetition>& repetition, int remaining) {
  if (repetition->owner.expired()) return;
  repetition->task();
  // With times 3, the task runs with remaining 3, 2 and 1, then stops; -1 stays -1 and never ends.
  // The second expiry check catches an owner destroyed by the task itself.
  if (remaining == 1 || repetition->owner.expired()) return;
  int next = remaining < 0 ? -1 : remaining - 1;
  ThreadManager::PostDelayedTask(repetition->id, [repetition, next] { Repeat(repetition, next); },
                                 repetition->delay);
}

}  // namespace

void ThreadManager::RegisterThread(int id, MessageLoop* loop) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry()[id] = Registration{loop, std::this_thread::get_id()};
  currentThreadId = id;
}

void ThreadManager::UnregisterThread(int id) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto it = Registry().find(id);
  // Only the registering thread removes the entry, so it cannot drop a later registration made
  // under the same id from another thread.
  if (it != Registry().end() && it->second.owner == std::this_thread::get_id()) Registry().erase(it);
  if (currentThreadId == id) currentThreadId = -1;
}

bool ThreadManager::PostTask(int id, Task task) { return PostDelayedTask(id, std::move(task), 0); }

bool ThreadManager::PostDelayedTask(int id, Task task, Micros delay) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto it = Registry().find(id);
  if (it == Registry().end()) return false;
  it->second.loop->PostTask(std::move(task), delay);
  return true;
}

bool ThreadManager::PostRepeatedTask(int id, const SupportWeakCallback& owner, Task task, Micros delay, int times) {
  if (times == 0) return false;
  auto repetition = std::make_shared<Repetition>(Repetition{id, owner.AliveToken(), std::move(task), delay});
  return PostDelayedTask(id, [repetition, times] { Repeat(repetition, times); }, delay);
}

int ThreadManager::CurrentThreadId() { return currentThreadId; }

}  // namespace kit
