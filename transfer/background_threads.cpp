#include "transfer/background_threads.h"

namespace zrn {

BackgroundThreads::Membership::Membership(BackgroundThreads* group)
    : group_(group), tid_(platform::ThreadPriority::CurrentThreadId()) {
  if (group_ != nullptr) group_->Join(tid_);
}

BackgroundThreads::Membership::~Membership() {
  if (group_ != nullptr) group_->Leave(tid_);
}

void BackgroundThreads::SetBackground(bool background) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (background == background_) return;
  background_ = background;
  for (auto& [tid, priority] : members_) {
    if (background) {
      priority.Lower();
    } else {
      priority.Raise();
    }
  }
}

bool BackgroundThreads::background() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return background_;
}

std::vector<pid_t> BackgroundThreads::Members() const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<pid_t> tids;
  for (const auto& [tid, priority] : members_) tids.push_back(tid);
  return tids;
}

void BackgroundThreads::Join(pid_t tid) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto [member, added] = members_.try_emplace(tid, tid);
  if (added && background_) member->second.Lower();
}

void BackgroundThreads::Leave(pid_t tid) {
  std::lock_guard<std::mutex> guard(mutex_);
  const auto member = members_.find(tid);
  if (member == members_.end()) return;
  // A thread that goes on after leaving (the worker after Shutdown) gets its
  // normal level back.
  member->second.Raise();
  members_.erase(member);
}

}  // namespace zrn
