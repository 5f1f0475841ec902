// Polls a condition until it holds or a time limit passes: tests wait for
// other threads and processes this way instead of sleeping a fixed time.
#pragma once

#include <chrono>
#include <thread>

namespace zrn::test {

template <typename Condition>
bool Eventually(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace zrn::test
