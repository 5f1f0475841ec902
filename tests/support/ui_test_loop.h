// The UI thread's message loop of a headless UI test: registered as the UI
// thread for the object's life, run by the test thread until a condition
// holds. Test thread only.
#pragma once

#include <functional>
#include <memory>

#include "kit/base/plain_message_loop.h"

namespace zrn::test {

class UiTestLoop {
 public:
  UiTestLoop();
  ~UiTestLoop();
  UiTestLoop(const UiTestLoop&) = delete;
  UiTestLoop& operator=(const UiTestLoop&) = delete;

  // Runs the loop until `done` holds (true) or 20 s have passed (false).
  bool RunUntil(const std::function<bool()>& done);
  // Runs the tasks already posted and those they post in turn.
  void Drain();
  // Makes this thread the UI thread again after it played another kit thread.
  void ActAsUiThread();

 private:
  std::unique_ptr<kit::PlainMessageLoop> loop_;
};

}  // namespace zrn::test
