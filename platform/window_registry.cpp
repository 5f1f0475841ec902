/*
 * Finds windows through descriptor files in the runtime folder and talks to them over Unix
 * datagram sockets whose paths come from the same handle. ListWindows reads every descriptor and
 * keeps those whose process lives and whose socket still accepts a connection. It removes the
 * files of the rest and sorts the survivors newest first, and the Find functions take the first
 * match in that order. PostMessage sends one datagram without waiting. SendMessage also watches
 * the owner through a process descriptor and waits for a reply carrying the same random sequence,
 * all within one deadline taken on entry.
 */
#include "platform/window_registry.h"

#include <dirent.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/atomic_file.h"
#include "platform/process.h"
#include "platform/runtime_dir.h"
#include "platform/window_datagram.h"
#include "platform/window_socket.h"

namespace zrn::platform {

namespace {

// Size cap for one descriptor file, handed to ReadSmallFile.
constexpr size_t kMaxDescriptorBytes = 64 * 1024;

// kClosed means the socket file is gone or nobody is bound to it, and callers take it as a dead
// window; kError (an address too long, a socket that could not be made) is never taken as proof of
// death.
enum class Reach { kOpen, kClosed, kError };

// Connects a fresh socket to the window's socket: refused means nobody
// holds it open any more. The socket gets an unnamed (abstract,
// kernel-chosen) address that replies can come back to; being connected, it
// accepts datagrams from the window only.
Reach ConnectTo(const std::string& folder, int64_t handle, UniqueFd* out) {
  UnixAddress address;
  if (!MakeUnixAddress(WindowSocketPath(folder, handle), &address)) return Reach::kError;
  UniqueFd fd = OpenWindowSocket();
  sa_family_t family = AF_UNIX;
  // Binding with only the family makes Linux autobind an abstract address, so the window has an
  // address to send its reply to.
  if (!fd.valid() || bind(fd.get(), reinterpret_cast<const sockaddr*>(&family), sizeof(family)) != 0) {
    return Reach::kError;
  }
  if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address.address), address.size) != 0) {
    // ENOENT means the socket file is gone; ECONNREFUSED means the file remains but no socket is
    // bound to it. Both give kClosed, and any other error gives kError.
    return errno == ECONNREFUSED || errno == ENOENT ? Reach::kClosed : Reach::kError;
  }
  // LoadLive passes null because it only wants the reach; the connected socket then closes here.
  if (out != nullptr) *out = std::move(fd);
  return Reach::kOpen;
}

// Removes the descriptor, its ".tmp" sibling and the socket file. Unlink errors are ignored, so
// files already gone cost nothing.
void RemoveStale(const std::string& folder, int64_t handle) {
  std::string descriptor = WindowDescriptorPath(folder, handle);
  unlink(descriptor.c_str());
  unlink((descriptor + ".tmp").c_str());
  unlink(WindowSocketPath(folder, handle).c_str());
}

// The descriptor of a live window; a dead one's files are removed.
bool LoadLive(const std::string& folder, int64_t handle, WindowInfo* info) {
  std::string text;
  // A missing, unreadable or unparsable descriptor gives false without removing anything, so only
  // a window proven dead loses its files.
  if (!ReadSmallFile(WindowDescriptorPath(folder, handle), kMaxDescriptorBytes, &text)) return false;
  std::optional<WindowInfo> parsed = ParseWindowDescriptor(handle, text);
  if (!parsed) return false;
  // A dead owner, or a pid reused by a stranger whose socket is closed.
  if (!IsProcessAlive(parsed->pid) || ConnectTo(folder, handle, nullptr) == Reach::kClosed) {
    // A kError from ConnectTo keeps the window; only a refused or missing socket counts as closed.
    RemoveStale(folder, handle);
    return false;
  }
  *info = std::move(*parsed);
  return true;
}

// Relies on ListWindows being sorted newest first, so the first match is the newest; 0 when
// nothing matches.
template <typename Match>
int64_t FindNewest(Match match) {
  for (const WindowInfo& info : ListWindows()) {
    if (match(info)) return info.handle;
  }
  return 0;
}

// AwaitReply accepts only a reply carrying this value, and any other datagram on the socket is
// skipped.
uint64_t NewSequence() {
  uint64_t value = 0;
  (void)getrandom(&value, sizeof(value), 0);
  return value;
}

// Clamps the time left to 0..INT32_MAX for poll. A deadline already passed gives 0, so poll only
// checks readiness; 1500 ms left gives 1500.
int RemainingMs(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT32_MAX));
}

// Waits for `events` on `fd` or the owner's end (when `pidfd` is valid).
// Returns 1 ready, 0 timed out, -1 the peer is gone.
int AwaitSocket(int fd, short events, const UniqueFd& pidfd, std::chrono::steady_clock::time_point deadline) {
  // The pidfd becomes readable when the owner ends. An invalid pidfd is left out by passing a
  // count of 1, and then only the deadline ends the wait. After EINTR the timeout is recomputed,
  // so the wait never outlasts the deadline.
  for (;;) {
    pollfd watch[2] = {{fd, events, 0}, {pidfd.get(), POLLIN, 0}};
    int rc = poll(watch, pidfd.valid() ? 2 : 1, RemainingMs(deadline));
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) return -1;
    if (watch[0].revents != 0) return 1;  // readiness first: a reply may precede the death
    if (watch[1].revents != 0) return -1;
    // rc == 0 means poll timed out with nothing ready.
    if (rc == 0) return 0;
  }
}

// Sends one datagram on a connected socket, waiting for room until the deadline.
MessageResult SendDatagram(int fd, const WindowDatagram& datagram, const UniqueFd& pidfd,
                           std::chrono::steady_clock::time_point deadline) {
  auto bytes = datagram.Encode();
  for (;;) {
    // MSG_DONTWAIT makes a full receive queue return EAGAIN instead of blocking past the deadline,
    // and MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE.
    if (send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
      return MessageResult::kOk;
    }
    if (errno == EINTR) continue;
    // The window's socket went away after the connect.
    if (errno == ECONNREFUSED || errno == ENOTCONN) return MessageResult::kNoWindow;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return MessageResult::kError;
    // The queue is full: wait for room, the owner's death or the deadline, then try the send
    // again.
    int ready = AwaitSocket(fd, POLLOUT, pidfd, deadline);
    if (ready == 0) return MessageResult::kTimedOut;
    if (ready < 0) return MessageResult::kPeerGone;
  }
}

MessageResult AwaitReply(int fd, uint64_t sequence, const UniqueFd& pidfd,
                         std::chrono::steady_clock::time_point deadline, int64_t* reply) {
  for (;;) {
    WindowDatagram answer;
    // Pending datagrams are drained one by one before polling, so a reply already queued is taken
    // without a wait.
    ReceiveResult received = ReceiveDatagram(fd, &answer);
    if (received == ReceiveResult::kDatagram && answer.kind == WindowDatagram::Kind::kReply &&
        answer.sequence == sequence) {
      if (reply != nullptr) *reply = answer.result;
      return MessageResult::kOk;
    }
    // A failed receive is reported as the peer gone.
    if (received == ReceiveResult::kError) return MessageResult::kPeerGone;
    if (received != ReceiveResult::kEmpty) continue;  // stale or malformed: keep waiting
    int ready = AwaitSocket(fd, POLLIN, pidfd, deadline);
    if (ready == 0) return MessageResult::kTimedOut;
    if (ready < 0) return MessageResult::kPeerGone;
  }
}

}  // namespace

// Loads every entry whose name gives a nonzero handle. LoadLive deletes the files of dead windows
// on the way, so listing also cleans the folder. A runtime folder that cannot be had gives an
// empty list.
std::vector<WindowInfo> ListWindows() {
  std::vector<WindowInfo> windows;
  std::string folder;
  if (!EnsureRuntimeDir(&folder)) return windows;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return windows;
  while (dirent* entry = readdir(dir)) {
    int64_t handle = HandleOfDescriptorName(entry->d_name);
    WindowInfo info;
    if (handle != 0 && LoadLive(folder, handle, &info)) windows.push_back(std::move(info));
  }
  closedir(dir);
  // Newest first by since_ns, and the larger handle first when two windows share a time, so equal
  // stamps still sort the same way each call.
  std::sort(windows.begin(), windows.end(), [](const WindowInfo& a, const WindowInfo& b) {
    return a.since_ns != b.since_ns ? a.since_ns > b.since_ns : a.handle > b.handle;
  });
  return windows;
}

int64_t FindWindowByClass(const std::string& class_name) {
  return FindNewest([&](const WindowInfo& info) { return info.class_name == class_name; });
}

int64_t FindWindowByProperty(const std::string& name, int64_t value) {
  return FindNewest([&](const WindowInfo& info) {
    auto found = info.properties.find(name);
    return found != info.properties.end() && found->second == value;
  });
}

// Matches, for example, the window with handle 42 whose property holds 42.
int64_t FindWindowByOwnHandleProperty(const std::string& name) {
  return FindNewest([&](const WindowInfo& info) {
    auto found = info.properties.find(name);
    return found != info.properties.end() && found->second == info.handle;
  });
}

// A handle of 0 or below is rejected before the folder is touched.
bool GetWindowInfo(int64_t handle, WindowInfo* info) {
  std::string folder;
  return handle > 0 && EnsureRuntimeDir(&folder) && LoadLive(folder, handle, info);
}

bool IsWindow(int64_t handle) {
  WindowInfo info;
  return GetWindowInfo(handle, &info);
}

const char* MessageResultText(MessageResult result) {
  switch (result) {
    case MessageResult::kOk: return "ok";
    case MessageResult::kNoWindow: return "no such window";
    case MessageResult::kQueueFull: return "the window's message queue is full";
    case MessageResult::kTimedOut: return "the window did not answer in time";
    case MessageResult::kPeerGone: return "the window's process ended";
    case MessageResult::kError: return "message delivery failed";
  }
  // Reached only for a value outside the enumerators.
  return "unknown";
}

// Checks only that the socket accepts a connection, not the descriptor or the process, and never
// waits: a full queue gives kQueueFull at once. The sequence is 0 because no reply is awaited.
MessageResult PostMessage(int64_t handle, uint32_t message, int64_t wparam, int64_t lparam) {
  std::string folder;
  if (handle <= 0) return MessageResult::kNoWindow;
  if (!EnsureRuntimeDir(&folder)) return MessageResult::kError;
  UniqueFd fd;
  Reach reach = ConnectTo(folder, handle, &fd);
  if (reach != Reach::kOpen) return reach == Reach::kClosed ? MessageResult::kNoWindow : MessageResult::kError;
  WindowDatagram datagram{WindowDatagram::Kind::kPost, 0, message, wparam, lparam, 0};
  auto bytes = datagram.Encode();
  if (send(fd.get(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
    return MessageResult::kOk;
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK) return MessageResult::kQueueFull;
  return errno == ECONNREFUSED ? MessageResult::kNoWindow : MessageResult::kError;
}

MessageResult SendMessage(int64_t handle, uint32_t message, int64_t wparam, int64_t lparam,
                          std::chrono::milliseconds timeout, int64_t* reply) {
  // The deadline is taken first, so the load, connect, send and wait all share the one timeout.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string folder;
  WindowInfo info;
  if (handle <= 0) return MessageResult::kNoWindow;
  if (!EnsureRuntimeDir(&folder)) return MessageResult::kError;
  // The descriptor is loaded for the owner's pid, which the death watch needs.
  if (!LoadLive(folder, handle, &info)) return MessageResult::kNoWindow;
  UniqueFd fd;
  Reach reach = ConnectTo(folder, handle, &fd);
  if (reach != Reach::kOpen) return reach == Reach::kClosed ? MessageResult::kNoWindow : MessageResult::kError;
  // When this descriptor is invalid, AwaitSocket watches the socket alone and only the deadline
  // stops the wait.
  UniqueFd pidfd = OpenProcessFd(info.pid);
  WindowDatagram datagram{WindowDatagram::Kind::kSend, NewSequence(), message, wparam, lparam, 0};
  MessageResult sent = SendDatagram(fd.get(), datagram, pidfd, deadline);
  if (sent != MessageResult::kOk) return sent;
  // The reply comes back on the same connected socket, addressed to its autobound name.
  return AwaitReply(fd.get(), datagram.sequence, pidfd, deadline, reply);
}

}  // namespace zrn::platform
