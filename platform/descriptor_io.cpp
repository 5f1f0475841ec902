/*
 * Implements the whole-write loops: one writes at the descriptor's position, the other uses pwrite
 * at an offset that advances after each partial write.
 */
#include "platform/descriptor_io.h"

#include <unistd.h>

#include <cerrno>

namespace zrn::platform {

bool WriteAll(int fd, const void* bytes, size_t length) {
  const char* next = static_cast<const char*>(bytes);
  while (length > 0) {
    const ssize_t put = ::write(fd, next, length);
    if (put < 0 && errno == EINTR) continue;
    // A write that returns zero ends the loop as a failure instead of retrying forever.
    if (put <= 0) return false;
    next += put;
    length -= static_cast<size_t>(put);
  }
  return true;
}

bool WriteAt(int fd, const void* bytes, size_t length, int64_t offset) {
  const char* next = static_cast<const char*>(bytes);
  while (length > 0) {
    const ssize_t put = ::pwrite(fd, next, length, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    next += put;
    length -= static_cast<size_t>(put);
    // Advancing the offset with each partial write makes the next pwrite continue right after the
    // bytes already written.
    offset += put;
  }
  return true;
}

}  // namespace zrn::platform
