// Start-up timeline for finding what delays the first painted frame: with
// ZRN_STARTUP_TRACE=1 in the environment each mark prints the milliseconds
// since the process started (and since the previous mark) to stderr; without
// it a mark costs one cached flag test. Any thread; marks are meant for the
// UI thread's start-up.
#pragma once

#include <string_view>

namespace kit::ui {

class StartupTrace {
 public:
  static void Mark(std::string_view stage);
  [[nodiscard]] static bool enabled();
};

}  // namespace kit::ui
