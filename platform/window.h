// A window registered in the per-user window registry, so other processes
// can find it by class or property and post or send it messages. It owns one
// datagram socket and one descriptor file in the runtime folder; both go
// away with the object (and are cleaned up by others when the process dies).
//
// Threads: the owner picks the thread model. One thread watches fd() and
// calls DispatchPending (or hands the window to a WindowReceiver); properties
// may be changed from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/unique_fd.h"
#include "platform/window_descriptor.h"

namespace zrn::platform {

class Window {
 public:
  // Handles one message; the return value is the reply to a send.
  using Handler = std::function<int64_t(uint32_t message, int64_t wparam, int64_t lparam)>;

  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Registers this window with `class_name`; it gets a new unique handle.
  // False with `error` when the class name is invalid, the runtime folder is
  // unusable or the socket cannot be made. Registering twice is refused.
  [[nodiscard]] bool Register(const std::string& class_name, std::string* error = nullptr);
  // Removes the window from the registry (also done by the destructor).
  void Unregister();

  [[nodiscard]] bool registered() const { return handle_ != 0; }
  // The window's handle, 0 while not registered.
  [[nodiscard]] int64_t handle() const { return handle_; }
  // Readable while messages are pending; -1 while not registered.
  [[nodiscard]] int fd() const { return socket_.get(); }

  // Sets or replaces a property; false for an invalid name, while not
  // registered or when the descriptor cannot be written.
  bool SetProperty(const std::string& name, int64_t value);
  // Removes a property; true when it is gone afterwards.
  bool RemoveProperty(const std::string& name);
  [[nodiscard]] std::optional<int64_t> GetProperty(const std::string& name) const;

  // Handles the messages pending now (at most a batch, so a flood cannot
  // starve the caller; fd() stays readable when more wait). Malformed
  // datagrams and those of other users are dropped unseen. A send is
  // answered with the handler's return value. Returns the number handled.
  int DispatchPending(const Handler& handler);

 private:
  bool WriteDescriptor(std::string* error);

  std::string folder_;
  int64_t handle_ = 0;
  UniqueFd socket_;
  mutable std::mutex mutex_;  // guards info_ and descriptor writes
  WindowInfo info_;
};

}  // namespace zrn::platform
