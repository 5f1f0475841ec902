// Whole writes to a file descriptor: each loops over short counts and EINTR
// until every byte is written or the write fails. Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zrn::platform {

// Writes `length` bytes at the descriptor's position; false (errno set) on a
// failed or empty write.
[[nodiscard]] bool WriteAll(int fd, const void* bytes, size_t length);

// Writes `length` bytes at `offset` (pwrite); the descriptor's position
// stays. False (errno set) on a failed or empty write.
[[nodiscard]] bool WriteAt(int fd, const void* bytes, size_t length, int64_t offset);

}  // namespace zrn::platform
