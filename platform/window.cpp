/*
 * Registers a window in the runtime folder in two steps: first a datagram socket bound at a path
 * named after a random handle, then a descriptor file written atomically beside it. Properties
 * live in the in-memory info_, and each change rewrites the whole descriptor under the mutex.
 * DispatchPending drains queued datagrams, runs the handler for posts and sends, and replies to
 * sends at the sender's address. Unregister removes the two files in the reverse order of
 * registration.
 */
#include "platform/window.h"

#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/runtime_dir.h"
#include "platform/window_datagram.h"
#include "platform/window_socket.h"

namespace zrn::platform {

namespace {

constexpr int kDispatchBatch = 64;
// A bind failing with EADDRINUSE means the random handle hit an existing socket; after this many
// such hits Register gives up.
constexpr int kHandleAttempts = 8;

bool Fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

// A random positive handle: unique across processes without coordination.
int64_t NewHandle() {
  uint64_t value = 0;
  // Zero means unregistered, so the loop draws again until the value is non-zero. A failed or
  // short getrandom resets the value to zero. Masking with INT64_MAX clears the top bit, so the
  // handle is positive as an int64_t.
  while (value == 0) {
    if (getrandom(&value, sizeof(value), 0) != static_cast<ssize_t>(sizeof(value))) value = 0;
    value &= static_cast<uint64_t>(INT64_MAX);
  }
  return static_cast<int64_t>(value);
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void Reply(int fd, const WindowDatagram& request, int64_t result, const UnixAddress& to) {
  WindowDatagram reply = request;
  reply.kind = WindowDatagram::Kind::kReply;
  reply.result = result;
  auto bytes = reply.Encode();
  // The requester waits with a time-out of its own; a reply that cannot go
  // out at once is dropped rather than blocking this window.
  (void)sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&to.address), to.size);
}

}  // namespace

Window::~Window() { Unregister(); }

bool Window::Register(const std::string& class_name, std::string* error) {
  if (registered()) return Fail(error, "window already registered");
  if (!IsValidWindowName(class_name)) return Fail(error, "invalid window class \"" + class_name + "\"");
  std::string folder;
  if (!EnsureRuntimeDir(&folder, error)) return false;
  UniqueFd socket = OpenWindowSocket(error);
  if (!socket.valid()) return false;
  for (int attempt = 0; attempt < kHandleAttempts; ++attempt) {
    int64_t handle = NewHandle();
    UnixAddress address;
    std::string path = WindowSocketPath(folder, handle);
    // Each handle gives a path of the same length (16 hex digits), so a path too long for a socket
    // address fails at once instead of retrying.
    if (!MakeUnixAddress(path, &address)) return Fail(error, "runtime folder path too long for a socket: " + path);
    if (bind(socket.get(), reinterpret_cast<const sockaddr*>(&address.address), address.size) != 0) {
      if (errno == EADDRINUSE) continue;
      return Fail(error, "cannot bind " + path + ": " + std::strerror(errno));
    }
    // The socket exists before the descriptor, so a window that can be
    // found can always be reached.
    folder_ = folder;
    handle_ = handle;
    socket_ = std::move(socket);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      info_ = WindowInfo{handle, class_name, getpid(), NowNs(), {}};
      if (WriteDescriptor(error)) return true;
    }
    // Called after the lock's scope ends because Unregister locks mutex_ itself. It removes the
    // bound socket and resets handle_ to 0, so Register may be tried again.
    Unregister();
    return false;
  }
  return Fail(error, "no free window handle");
}

void Window::Unregister() {
  if (!registered()) return;
  // Descriptor first: from then on nobody finds the window, then the socket.
  unlink(WindowDescriptorPath(folder_, handle_).c_str());
  unlink(WindowSocketPath(folder_, handle_).c_str());
  socket_.Reset();
  handle_ = 0;
  std::lock_guard<std::mutex> lock(mutex_);
  info_ = WindowInfo{};
}

bool Window::SetProperty(const std::string& name, int64_t value) {
  if (!registered() || !IsValidWindowName(name)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  info_.properties[name] = value;
  return WriteDescriptor(nullptr);
}

bool Window::RemoveProperty(const std::string& name) {
  if (!registered()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // Nothing was erased, so the descriptor on disk already matches and is not rewritten.
  if (info_.properties.erase(name) == 0) return true;
  return WriteDescriptor(nullptr);
}

std::optional<int64_t> Window::GetProperty(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = info_.properties.find(name);
  if (found == info_.properties.end()) return std::nullopt;
  return found->second;
}

int Window::DispatchPending(const Handler& handler) {
  int handled = 0;
  int received = 0;
  while (registered() && received < kDispatchBatch) {
    WindowDatagram datagram;
    UnixAddress from;
    ReceiveResult result = ReceiveDatagram(socket_.get(), &datagram, &from);
    if (result == ReceiveResult::kEmpty || result == ReceiveResult::kError) break;
    ++received;
    // Results other than a decoded datagram, and stray replies, count toward the batch but reach
    // no handler.
    if (result != ReceiveResult::kDatagram || datagram.kind == WindowDatagram::Kind::kReply) continue;
    // A send must say where its reply goes; an unnamed sender cannot be answered.
    bool is_send = datagram.kind == WindowDatagram::Kind::kSend;
    // A sender bound to no path has an address of only the family field, so its size is at most
    // sizeof(sa_family_t).
    if (is_send && from.size <= sizeof(sa_family_t)) continue;
    int64_t answer = handler(datagram.message, datagram.wparam, datagram.lparam);
    ++handled;
    // Posts get no reply; the handler's result is dropped.
    if (is_send) Reply(socket_.get(), datagram, answer, from);
  }
  return handled;
}

bool Window::WriteDescriptor(std::string* error) {
  // Every caller holds mutex_, so info_ is read whole and two threads never write the same
  // descriptor at once.
  return WriteFileAtomic(WindowDescriptorPath(folder_, handle_), FormatWindowDescriptor(info_), 0600, error);
}

}  // namespace zrn::platform
