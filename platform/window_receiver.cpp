/*
 * Runs a thread that polls the window's socket and an eventfd, dispatching pending messages until
 * the destructor writes to the eventfd and joins. No thread starts when the eventfd fails or the
 * window is not registered.
 */
#include "platform/window_receiver.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>

namespace zrn::platform {

WindowReceiver::WindowReceiver(Window* window, Window::Handler handler)
    : window_(window), handler_(std::move(handler)), stop_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (stop_.valid() && window_->registered()) thread_ = std::thread(&WindowReceiver::Run, this);
}

WindowReceiver::~WindowReceiver() {
  if (!thread_.joinable()) return;
  uint64_t one = 1;
  (void)write(stop_.get(), &one, sizeof(one));
  thread_.join();
}

void WindowReceiver::Run() {
  for (;;) {
    pollfd watch[2] = {{window_->fd(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    if (poll(watch, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // A stop request ends the loop even while messages are pending.
    if (watch[1].revents != 0) return;
    if (watch[0].revents & (POLLERR | POLLNVAL)) return;
    window_->DispatchPending(handler_);
  }
}

}  // namespace zrn::platform
