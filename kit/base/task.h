// The unit of work posted between threads, and the kit's clock.
#pragma once

#include <cstdint>
#include <functional>

namespace kit {

using Task = std::function<void()>;

// Microseconds on the kit's monotonic clock; due times are now + delay.
using Micros = int64_t;
[[nodiscard]] Micros NowMicros();

}  // namespace kit
