// A thread of its own that dispatches a window's messages as they arrive, for
// owners without an event loop to watch the window's descriptor (tools, the
// game stand-in, tests). The handler runs on that thread. Owned by the thread
// that creates it; the window must outlive it.
#pragma once

#include <thread>

#include "platform/unique_fd.h"
#include "platform/window.h"

namespace zrn::platform {

class WindowReceiver {
 public:
  WindowReceiver(Window* window, Window::Handler handler);
  // Stops the thread; a handler that is running finishes first.
  ~WindowReceiver();
  WindowReceiver(const WindowReceiver&) = delete;
  WindowReceiver& operator=(const WindowReceiver&) = delete;

  // False when the thread could not be set up.
  [[nodiscard]] bool running() const { return thread_.joinable(); }

 private:
  void Run();

  Window* window_;
  Window::Handler handler_;
  UniqueFd stop_;  // eventfd that wakes the thread to end
  std::thread thread_;
};

}  // namespace zrn::platform
