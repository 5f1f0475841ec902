/*
 * Prints start-up timing marks to stderr when ZRN_STARTUP_TRACE is exactly "1". The times are
 * measured on CLOCK_BOOTTIME, which matches the start time that /proc reports as ticks since boot.
 * Mark keeps its start, previous time and mutex in function statics, so every thread shares one
 * timeline.
 */
#include "kit/ui/startup_trace.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>

namespace kit::ui {
namespace {

constexpr char kTraceVariable[] = "ZRN_STARTUP_TRACE";

double NowMs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The process's start on the boot clock, from /proc (clock-tick resolution,
// usually 10 ms); the exec and the loading of the libraries come before main.
double ProcessStartMs() {
  std::ifstream in("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in parentheses may contain spaces, so parsing starts after the last ')'. The
  // +2 skips ") ", which puts the next field, number 3, first.
  const size_t end = text.rfind(')');
  if (end == std::string::npos) return NowMs(CLOCK_BOOTTIME);
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  for (int index = 3; fields >> field; ++index) {
    // Field 22 is the start time in clock ticks since boot. For example, 250 ticks at 100 ticks
    // per second gives 2500 ms.
    if (index == 22) return std::atof(field.c_str()) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  // With /proc unreadable or short, the first mark's time is used as the start.
  return NowMs(CLOCK_BOOTTIME);
}

}  // namespace

bool StartupTrace::enabled() {
  // The environment is read once; later changes to the variable have no effect.
  static const bool on = [] {
    const char* value = std::getenv(kTraceVariable);
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return on;
}

void StartupTrace::Mark(std::string_view stage) {
  if (!enabled()) return;
  static std::mutex mutex;
  // The start is read on the first enabled mark; previous then advances with each mark under the
  // lock.
  static const double start = ProcessStartMs();
  static double previous = start;
  std::lock_guard<std::mutex> lock(mutex);
  const double now = NowMs(CLOCK_BOOTTIME);
  std::fprintf(stderr, "zrn-startup %8.1f ms (+%6.1f) %.*s\n", now - start, now - previous,
               static_cast<int>(stage.size()), stage.data());
  previous = now;
}

}  // namespace kit::ui
