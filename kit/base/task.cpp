/*
 * Reads the steady clock, so due times ignore wall-clock changes.
 */
#include "kit/base/task.h"

#include <chrono>

namespace kit {

Micros NowMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace kit
