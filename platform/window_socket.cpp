/*
 * Opens the Unix datagram sockets that windows and their callers share, builds their addresses,
 * and receives datagrams from them. Each socket is opened non-blocking with SO_PASSCRED, so the
 * kernel attaches every sender's credentials. ReceiveDatagram uses those credentials to accept
 * only datagrams from the calling user, and drops the rest.
 */
#include "platform/window_socket.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zrn::platform {

UniqueFd OpenWindowSocket(std::string* error) {
  UniqueFd fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  int on = 1;
  // Without SO_PASSCRED no credentials message arrives, and ReceiveDatagram then drops every
  // datagram.
  if (!fd.valid() || setsockopt(fd.get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof(on)) != 0) {
    if (error != nullptr) *error = std::string("cannot open window socket: ") + std::strerror(errno);
    return UniqueFd();
  }
  return fd;
}

bool MakeUnixAddress(const std::string& path, UnixAddress* address) {
  *address = UnixAddress{};
  // The path must leave room for its terminating NUL inside sun_path.
  if (path.empty() || path.size() >= sizeof(address->address.sun_path)) return false;
  address->address.sun_family = AF_UNIX;
  std::memcpy(address->address.sun_path, path.c_str(), path.size() + 1);
  // The length is the sun_path offset plus the path and its NUL; for example, a 10-byte path gives
  // that offset plus 11.
  address->size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return true;
}

ReceiveResult ReceiveDatagram(int fd, WindowDatagram* datagram, UnixAddress* from, pid_t* sender_pid) {
  // One byte more than a datagram, so an oversized one shows as too long.
  unsigned char bytes[WindowDatagram::kSize + 1];
  // Room for one credentials message; anything larger sets MSG_CTRUNC, and the datagram is then
  // dropped.
  alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(ucred))];
  UnixAddress sender;
  iovec vector{bytes, sizeof(bytes)};
  msghdr header{};
  header.msg_name = &sender.address;
  header.msg_namelen = sizeof(sender.address);
  header.msg_iov = &vector;
  header.msg_iovlen = 1;
  header.msg_control = control;
  header.msg_controllen = sizeof(control);
  ssize_t size;
  // Retries only on EINTR. With MSG_DONTWAIT an empty queue returns EAGAIN, which is reported as
  // kEmpty.
  while ((size = recvmsg(fd, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  if (size < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? ReceiveResult::kEmpty : ReceiveResult::kError;
  sender.size = header.msg_namelen;
  const ucred* credentials = nullptr;
  for (cmsghdr* item = CMSG_FIRSTHDR(&header); item != nullptr; item = CMSG_NXTHDR(&header, item)) {
    if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_CREDENTIALS &&
        item->cmsg_len == CMSG_LEN(sizeof(ucred))) {
      credentials = reinterpret_cast<const ucred*>(CMSG_DATA(item));
    } else if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_RIGHTS) {
      // Nobody passes descriptors to a window; close any that slipped in.
      size_t count = (item->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (size_t i = 0; i < count; ++i) {
        int passed;
        std::memcpy(&passed, CMSG_DATA(item) + i * sizeof(int), sizeof(int));
        close(passed);
      }
    }
  }
  // A datagram that is unchecked, truncated or from another user gives kDropped rather than
  // kError, so a caller's receive loop keeps going.
  if (credentials == nullptr || credentials->uid != getuid() || (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) {
    return ReceiveResult::kDropped;
  }
  std::optional<WindowDatagram> decoded = WindowDatagram::Decode(bytes, static_cast<size_t>(size));
  if (!decoded) return ReceiveResult::kDropped;
  *datagram = *decoded;
  if (from != nullptr) *from = sender;
  if (sender_pid != nullptr) *sender_pid = credentials->pid;
  return ReceiveResult::kDatagram;
}

}  // namespace zrn::platform
