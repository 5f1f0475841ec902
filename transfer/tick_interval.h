// Intervals on the engine's millisecond tick (modulo 2^31 - 1). Stateless.
#pragma once

#include <cstdint>

namespace zrn {

// Whether `ms` have passed from `since` to `now`. Tick arithmetic is on the
// unsigned 32-bit difference, so a wrap is harmless.
[[nodiscard]] inline bool ElapsedAtLeast(uint32_t now, uint32_t since, uint32_t ms) {
  return static_cast<uint32_t>(now - since) >= ms;
}

}  // namespace zrn
