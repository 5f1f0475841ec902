// zrn-platform-peer: the other process of the platform tests.
//   zrn-platform-peer lock NAME
//       holds the named lock until killed; exits 3 when it is held elsewhere.
//   zrn-platform-peer window CLASS [NAME=VALUE | NAME=self]...
//       registers a window with those properties and dispatches its messages
//       from a poll loop on the window's descriptor (see peer_messages.h).
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/named_lock.h"
#include "platform/window.h"
#include "tests/integration/platform/peer/peer_messages.h"

namespace {

using zrn::platform::NamedLock;
using zrn::platform::Window;
namespace peer = zrn::test::peer;

[[noreturn]] void WaitForever() {
  for (;;) pause();
}

int HoldLock(const std::string& name) {
  NamedLock lock;
  std::string error;
  NamedLock::Result result = lock.Acquire(name, &error);
  if (result == NamedLock::Result::kHeldElsewhere) return 3;
  if (result != NamedLock::Result::kAcquired) {
    std::fprintf(stderr, "peer: %s\n", error.c_str());
    return 2;
  }
  WaitForever();
}

bool SetProperties(Window* window, int argc, char** argv) {
  for (int i = 3; i < argc; ++i) {
    std::string spec = argv[i];
    size_t equals = spec.find('=');
    if (equals == std::string::npos) return false;
    std::string value = spec.substr(equals + 1);
    int64_t number = value == "self" ? window->handle() : std::strtoll(value.c_str(), nullptr, 10);
    if (!window->SetProperty(spec.substr(0, equals), number)) return false;
  }
  return true;
}

// Blocks until another datagram is queued for the window, then dies: the
// sender of that datagram is then certainly waiting for an answer.
[[noreturn]] void DieOnNextMessage(int fd) {
  pollfd watch{fd, POLLIN, 0};
  while (poll(&watch, 1, -1) <= 0) {
  }
  _exit(0);
}

int64_t Handle(const Window& window, uint32_t message, int64_t wparam, int64_t lparam, int64_t* posted_sum) {
  switch (message) {
    case peer::kEcho: return wparam * 3 + lparam;
    case peer::kDie: _exit(0);
    case peer::kSumPosts: return *posted_sum;
    case peer::kHang: WaitForever();
    case peer::kDieOnNext: DieOnNextMessage(window.fd());
    default: *posted_sum += wparam; return 0;
  }
}

int OwnWindow(int argc, char** argv) {
  Window window;
  std::string error;
  if (!window.Register(argv[2], &error) || !SetProperties(&window, argc, argv)) {
    std::fprintf(stderr, "peer: cannot register: %s\n", error.c_str());
    return 2;
  }
  int64_t posted_sum = 0;
  auto handler = [&](uint32_t message, int64_t wparam, int64_t lparam) {
    return Handle(window, message, wparam, lparam, &posted_sum);
  };
  for (;;) {
    pollfd watch{window.fd(), POLLIN, 0};
    if (poll(&watch, 1, -1) > 0) window.DispatchPending(handler);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "lock" && argc == 3) return HoldLock(argv[2]);
  if (mode == "window" && argc >= 3) return OwnWindow(argc, argv);
  std::fprintf(stderr, "usage: zrn-platform-peer lock NAME | window CLASS [NAME=VALUE|NAME=self]...\n");
  return 2;
}
