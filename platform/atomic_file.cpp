/*
 * Writes small files by way of a temporary file that is flushed and renamed over the target, and
 * reads small files with a size cap.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/descriptor_io.h"
#include "platform/unique_fd.h"

namespace zrn::platform {

namespace {

// Builds "what path: reason" from the current errno and always returns false, so callers can
// return it directly.
bool Fail(std::string* error, const std::string& what, const std::string& path) {
  if (error != nullptr) *error = what + " " + path + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned mode, std::string* error) {
  std::string temporary = path + ".tmp";
  // Created exclusively: a left-over or a planted link under its name goes first.
  unlink(temporary.c_str());
  UniqueFd fd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
  if (!fd.valid()) return Fail(error, "cannot create", temporary);
  // fchmod sets the mode again because the mode given to open is reduced by the umask.
  bool written = fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), bytes.data(), bytes.size()) && fsync(fd.get()) == 0;
  // errno is saved before closing, because close may change it.
  int saved = errno;
  fd.Reset();
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    // After a failed write the saved errno stays; after a failed rename, the rename's errno is
    // used.
    if (written) saved = errno;
    unlink(temporary.c_str());
    // unlink may overwrite errno, so the chosen value is restored before Fail reads it.
    errno = saved;
    return Fail(error, "cannot write", path);
  }
  return true;
}

bool ReadSmallFile(const std::string& path, size_t max_bytes, std::string* bytes) {
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return false;
  bytes->clear();
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd.get(), buffer, sizeof(buffer));
    // A read interrupted by a signal is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // Past the cap the function returns false, with `bytes` holding what was read so far.
    if (bytes->size() + static_cast<size_t>(n) > max_bytes) return false;
    bytes->append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace zrn::platform
