/*
 * Implements NamedLock by opening, or creating, a 0600 lock file in the per-user runtime folder
 * and taking a non-blocking exclusive flock on it. The descriptor kept in fd_ is the lock itself.
 * Probe runs the same steps on a throwaway object.
 */
#include "platform/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>

#include "platform/platform_names.h"
#include "platform/runtime_dir.h"
#include "platform/user_folders.h"

namespace zrn::platform {

namespace {

NamedLock::Result Fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return NamedLock::Result::kError;
}

}  // namespace

bool NamedLock::IsValidName(const std::string& name) { return IsPlainFileName(name); }

NamedLock::Result NamedLock::Acquire(const std::string& name, std::string* error) {
  // A lock held before is dropped first, so a failed Acquire leaves the object holding nothing.
  Release();
  if (!IsValidName(name)) return Fail(error, "invalid lock name \"" + name + "\"");
  std::string folder;
  if (!EnsureRuntimeDir(&folder, error)) return Result::kError;
  std::string path = folder + "/" + name + names::kLockSuffix;
  // The file stays behind on release: unlinking a lock file races with a
  // process that has just opened it and would let two holders coexist.
  UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) return Fail(error, "cannot open " + path + ": " + std::strerror(errno));
  // EINTR retries. EWOULDBLOCK means another open file description holds the lock, which is why a
  // second NamedLock in this process also sees it as held.
  while (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return Result::kHeldElsewhere;
    if (errno != EINTR) return Fail(error, "cannot lock " + path + ": " + std::strerror(errno));
  }
  fd_ = std::move(fd);
  return Result::kAcquired;
}

NamedLock::Result NamedLock::Probe(const std::string& name, std::string* error) {
  NamedLock probe;
  return probe.Acquire(name, error);
}

}  // namespace zrn::platform
