// Unix datagram sockets of the window registry: opening them with sender
// credentials switched on, addressing a path, and receiving one checked
// datagram. Stateless; any thread.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <string>

#include "platform/unique_fd.h"
#include "platform/window_datagram.h"

namespace zrn::platform {

struct UnixAddress {
  sockaddr_un address{};
  socklen_t size = 0;
};

// A non-blocking datagram socket that receives its senders' credentials.
[[nodiscard]] UniqueFd OpenWindowSocket(std::string* error = nullptr);

// The address of a socket file; false when the path does not fit.
[[nodiscard]] bool MakeUnixAddress(const std::string& path, UnixAddress* address);

enum class ReceiveResult {
  kDatagram,   // a valid datagram from a process of our own user
  kDropped,    // something arrived but was malformed or came from another user
  kEmpty,      // nothing pending
  kError,
};

// Takes one pending datagram off `fd`. On kDatagram, `from` is the sender's
// address (may be unnamed) and `sender_pid` its process.
[[nodiscard]] ReceiveResult ReceiveDatagram(int fd, WindowDatagram* datagram, UnixAddress* from = nullptr,
                                            pid_t* sender_pid = nullptr);

}  // namespace zrn::platform
