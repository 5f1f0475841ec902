// A named, per-user lock that lives as long as its holder: flock on
// "<runtime dir>/<name>.lock". The kernel drops it when the holding process
// ends in any way (also SIGKILL), like a Windows named object vanishes with
// its last handle. Owned by the thread that created it; movable.
#pragma once

#include <string>

#include "platform/unique_fd.h"

namespace zrn::platform {

class NamedLock {
 public:
  enum class Result { kAcquired, kHeldElsewhere, kError };

  NamedLock() = default;
  NamedLock(NamedLock&&) = default;
  NamedLock& operator=(NamedLock&&) = default;

  // Tries, without waiting, to take the lock `name` (a plain name such as
  // "_ZRN_LAUNCHER_", never a path). On kAcquired this object holds it until
  // Release or destruction. Another NamedLock of the same process counts as
  // "elsewhere" too. The lock file is not inherited by spawned programs.
  [[nodiscard]] Result Acquire(const std::string& name, std::string* error = nullptr);

  [[nodiscard]] bool held() const { return fd_.valid(); }
  void Release() { fd_.Reset(); }

  // Whether someone else holds `name` right now: takes it without waiting and
  // lets go at once. kAcquired means nobody held it; callers take kError as
  // held, since a lock nobody can check protects nothing.
  [[nodiscard]] static Result Probe(const std::string& name, std::string* error = nullptr);

  // A lock name is a plain file name (no "/", not "." or "..").
  [[nodiscard]] static bool IsValidName(const std::string& name);

 private:
  UniqueFd fd_;
};

}  // namespace zrn::platform
