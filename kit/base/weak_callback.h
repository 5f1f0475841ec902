// Weak binding of tasks to an object: a task made by ToWeakCallback does
// nothing once the object that made it is gone. The object must be destroyed
// on the thread that runs its tasks (the usual owner rule).
#pragma once

#include <memory>
#include <utility>

#include "kit/base/task.h"

namespace kit {

class SupportWeakCallback {
 public:
  SupportWeakCallback() : alive_(std::make_shared<char>(0)) {}
  virtual ~SupportWeakCallback() = default;
  SupportWeakCallback(const SupportWeakCallback&) = delete;
  SupportWeakCallback& operator=(const SupportWeakCallback&) = delete;

  // A task that runs `task` only while this object lives.
  [[nodiscard]] Task ToWeakCallback(Task task) const {
    return [alive = AliveToken(), task = std::move(task)]() {
      if (!alive.expired()) task();
    };
  }

  // A token that expires when this object goes (or cancels its callbacks).
  [[nodiscard]] std::weak_ptr<char> AliveToken() const { return alive_; }

  // Drops every weak task made so far (they become no-ops).
  void CancelWeakCallbacks() { alive_ = std::make_shared<char>(0); }

 private:
  std::shared_ptr<char> alive_;
};

}  // namespace kit
