// The window registry inside one process: the owner dispatches on a thread of
// its own (WindowReceiver) while the test thread finds, posts and sends.
#include "platform/window.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/process.h"
#include "platform/runtime_dir.h"
#include "platform/window_receiver.h"
#include "platform/window_registry.h"
#include "platform/window_socket.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_folder.h"

namespace zrn::platform {
namespace {

using namespace std::chrono_literals;
using zrn::test::Eventually;

constexpr auto kGenerous = 10s;  // a correct peer answers long before this

// Waits (polling, with a deadline) until `done` holds.
TEST(Window, RegisterFindByClassAndPropertyThenUnregister) {
  // TempHome gives each test its own runtime folder, where descriptors are kept, so windows of
  // other tests are not seen.
  test::TempHome home;
  Window older;
  Window window;
  std::string error;
  ASSERT_TRUE(older.Register("UnityWndClass", &error)) << error;
  ASSERT_TRUE(window.Register("UnityWndClass", &error)) << error;
  // A Window registers once; a second Register on it fails.
  EXPECT_FALSE(window.Register("Again"));
  EXPECT_NE(window.handle(), older.handle());
  EXPECT_EQ(FindWindowByClass("UnityWndClass"), window.handle());  // newest first
  EXPECT_EQ(FindWindowByClass("Other"), 0);

  ASSERT_TRUE(older.SetProperty("_ZRN_LAUNCHER_", older.handle()));
  ASSERT_TRUE(window.SetProperty("_ZRN_LAUNCHER_", older.handle()));
  // The own-handle search wants a property that holds the window's own handle, which only older
  // has. The value search finds window, the newer of the two windows holding older's handle.
  EXPECT_EQ(FindWindowByOwnHandleProperty("_ZRN_LAUNCHER_"), older.handle());
  EXPECT_EQ(FindWindowByProperty("_ZRN_LAUNCHER_", older.handle()), window.handle());
  // A newline in a property name is refused, matching the line-based descriptor.
  EXPECT_FALSE(window.SetProperty("bad\nname", 1));

  WindowInfo info;
  ASSERT_TRUE(GetWindowInfo(window.handle(), &info));
  EXPECT_EQ(info.pid, getpid());
  EXPECT_EQ(info.class_name, "UnityWndClass");
  EXPECT_EQ(info.properties.at("_ZRN_LAUNCHER_"), older.handle());
  ASSERT_EQ(ListWindows().size(), 2u);

  EXPECT_TRUE(older.RemoveProperty("_ZRN_LAUNCHER_"));
  EXPECT_EQ(FindWindowByOwnHandleProperty("_ZRN_LAUNCHER_"), 0);
  int64_t gone = window.handle();
  // After Unregister, IsWindow fails, and both post and send report kNoWindow instead of waiting
  // out the second.
  window.Unregister();
  EXPECT_FALSE(IsWindow(gone));
  EXPECT_TRUE(IsWindow(older.handle()));
  EXPECT_EQ(PostMessage(gone, 1, 0, 0), MessageResult::kNoWindow);
  EXPECT_EQ(SendMessage(gone, 1, 0, 0, 1s), MessageResult::kNoWindow);
}

TEST(Window, InvalidClassNamesAreRefused) {
  test::TempHome home;
  // An empty, a two-line and a 300-character name are each refused, each on a fresh Window.
  for (const std::string& name : {std::string(), std::string("a\nb"), std::string(300, 'x')}) {
    Window window;
    EXPECT_FALSE(window.Register(name));
  }
}

TEST(Window, PostAndSendReachTheHandlerInOrder) {
  test::TempHome home;
  Window window;
  ASSERT_TRUE(window.Register("Receiver"));
  std::vector<int64_t> seen;
  std::mutex mutex;
  // The handler runs on the receiver's thread, so seen is guarded by the mutex it shares with the
  // final check.
  WindowReceiver receiver(&window, [&](uint32_t message, int64_t wparam, int64_t lparam) {
    std::lock_guard<std::mutex> lock(mutex);
    seen.push_back(message);
    return wparam * 3 + lparam;
  });
  ASSERT_TRUE(receiver.running());
  EXPECT_EQ(PostMessage(window.handle(), 2026, 1, 0), MessageResult::kOk);
  EXPECT_EQ(PostMessage(window.handle(), 2525, 0, 77), MessageResult::kOk);
  int64_t reply = 0;
  // Send returns the handler's result. (INT64_MAX / 4) * 3 - 5 fits in int64, so the reply is
  // exact. The send is queued after both posts, so seen holds all three in order.
  ASSERT_EQ(SendMessage(window.handle(), 2526, INT64_MAX / 4, -5, kGenerous, &reply), MessageResult::kOk);
  EXPECT_EQ(reply, (INT64_MAX / 4) * 3 - 5);
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(seen, (std::vector<int64_t>{2026, 2525, 2526}));
}

TEST(Window, DispatchPendingOnTheOwnersThread) {
  test::TempHome home;
  Window window;
  ASSERT_TRUE(window.Register("Polled"));
  // With nothing queued, DispatchPending handles 0 messages. It runs the handler on the calling
  // thread.
  EXPECT_EQ(window.DispatchPending([](uint32_t, int64_t, int64_t) { return 0; }), 0);
  ASSERT_EQ(PostMessage(window.handle(), 9, 8, 7), MessageResult::kOk);
  uint32_t got = 0;
  EXPECT_EQ(window.DispatchPending([&](uint32_t message, int64_t, int64_t) { return got = message; }), 1);
  EXPECT_EQ(got, 9u);
}

TEST(Window, MalformedDatagramsAreIgnored) {
  test::TempHome home;
  Window window;
  ASSERT_TRUE(window.Register("Target"));
  UnixAddress address;
  std::string folder;
  ASSERT_TRUE(EnsureRuntimeDir(&folder));
  ASSERT_TRUE(MakeUnixAddress(WindowSocketPath(folder, window.handle()), &address));
  // A raw socket is used instead of PostMessage, so each datagram arrives exactly as written.
  int raw = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(raw, 0);
  auto send_raw = [&](const void* bytes, size_t size) {
    EXPECT_EQ(sendto(raw, bytes, size, 0, reinterpret_cast<const sockaddr*>(&address.address), address.size),
              static_cast<ssize_t>(size));
  };
  WindowDatagram good{WindowDatagram::Kind::kPost, 0, 42, 1, 2, 0};
  auto bytes = good.Encode();
  std::string junk(WindowDatagram::kSize, 'j');
  std::string longer(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  longer += "extra";
  auto reply_kind = good;
  reply_kind.kind = WindowDatagram::Kind::kReply;
  auto reply_bytes = reply_kind.Encode();
  auto send_kind = good;
  send_kind.kind = WindowDatagram::Kind::kSend;  // unnamed sender: cannot be answered
  auto send_bytes = send_kind.Encode();
  // The cases are: the right size with wrong bytes, a 10-byte fragment, a valid datagram with
  // extra bytes, an empty one, a reply nobody awaits, and a send from an unbound socket. Only the
  // final plain post may reach the handler.
  send_raw(junk.data(), junk.size());
  send_raw(bytes.data(), 10);
  send_raw(longer.data(), longer.size());
  send_raw("", 0);
  send_raw(reply_bytes.data(), reply_bytes.size());
  send_raw(send_bytes.data(), send_bytes.size());
  send_raw(bytes.data(), bytes.size());
  close(raw);
  std::vector<uint32_t> seen;
  // The comma expression records the message and then returns 0.
  window.DispatchPending([&](uint32_t message, int64_t, int64_t) { return seen.push_back(message), 0; });
  EXPECT_EQ(seen, std::vector<uint32_t>{42});
}

TEST(Window, DatagramsOfAnotherUserAreDropped) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to send as another user";
  test::TempHome home;
  Window window;
  ASSERT_TRUE(window.Register("Target"));
  std::string folder;
  ASSERT_TRUE(EnsureRuntimeDir(&folder));
  UnixAddress address;
  ASSERT_TRUE(MakeUnixAddress(WindowSocketPath(folder, window.handle()), &address));
  auto bytes = WindowDatagram{WindowDatagram::Kind::kPost, 0, 666, 0, 0, 0}.Encode();
  pid_t child = fork();
  if (child == 0) {
    // Connect while still root (the folder is private), then become nobody.
    int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.size) != 0) _exit(2);
    // The ids change only after connect, so the drop must come from who sent the datagram, not
    // from the folder's permissions.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    // The exit codes tell apart a failed connect (2), a failed id change (3) and a short send (4).
    _exit(send(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // This post follows the foreign one. Seeing only 7 shows that 666 was dropped rather than still
  // waiting in the queue.
  ASSERT_EQ(PostMessage(window.handle(), 7, 0, 0), MessageResult::kOk);
  std::vector<uint32_t> seen;
  window.DispatchPending([&](uint32_t message, int64_t, int64_t) { return seen.push_back(message), 0; });
  EXPECT_EQ(seen, std::vector<uint32_t>{7});
}

TEST(Window, SendToAHungHandlerTimesOut) {
  test::TempHome home;
  Window window;
  ASSERT_TRUE(window.Register("Hung"));
  std::atomic<bool> release{false};
  WindowReceiver receiver(&window, [&](uint32_t, int64_t, int64_t) {
    while (!release) std::this_thread::sleep_for(1ms);
    return 1;
  });
  int64_t reply = -1;
  EXPECT_EQ(SendMessage(window.handle(), 1, 0, 0, 50ms, &reply), MessageResult::kTimedOut);
  // A timed-out send leaves the reply untouched.
  EXPECT_EQ(reply, -1);
  EXPECT_TRUE(IsWindow(window.handle()));  // hung, still a window
  release = true;
  // A late reply to the timed-out send must not be taken for the next one.
  ASSERT_EQ(SendMessage(window.handle(), 2, 0, 0, kGenerous, &reply), MessageResult::kOk);
  EXPECT_EQ(reply, 1);
}

TEST(Window, FullQueueMakesPostFailInsteadOfBlocking) {
  test::TempHome home;
  Window window;
  ASSERT_TRUE(window.Register("Flooded"));
  MessageResult result = MessageResult::kOk;
  int posted = 0;
  // Posts until one fails, bounded at 100000 so the loop ends even if the queue never fills.
  // Nothing drains the queue meanwhile, because no receiver runs.
  while (result == MessageResult::kOk && posted < 100000) {
    result = PostMessage(window.handle(), 1, posted, 0);
    ++posted;
  }
  EXPECT_EQ(result, MessageResult::kQueueFull);
  // Dispatch works in batches; the queue drains in order.
  int64_t first = -1;
  int handled = window.DispatchPending([&](uint32_t, int64_t wparam, int64_t) {
    if (first < 0) first = wparam;
    return 0;
  });
  EXPECT_GT(handled, 0);
  // The first message handled carries wparam 0, the first one posted.
  EXPECT_EQ(first, 0);
  // Nothing dispatches after that, so a send gets no reply within 50 ms.
  EXPECT_EQ(SendMessage(window.handle(), 1, 0, 0, 50ms), MessageResult::kTimedOut);
}

TEST(Window, StaleDescriptorOfADeadProcessIsIgnoredAndRemoved) {
  test::TempHome home;
  pid_t dead = 0;
  // A pid that has ended and been reaped becomes the owner of a forged descriptor.
  ASSERT_TRUE(SpawnProcess({"/bin/true"}, {}, &dead));
  ASSERT_EQ(WaitProcess(dead, -1), WaitResult::kExited);
  std::string folder;
  ASSERT_TRUE(EnsureRuntimeDir(&folder));
  int64_t handle = 0x0123456789abcdef;
  WindowInfo stale{handle, "UnityWndClass", dead, 1, {{"_ZRN_LAUNCHER_", handle}}};
  // The descriptor and its socket file are written straight into the runtime folder, named after
  // the handle in hex.
  home.WriteFile("runtime/zerathyn/0123456789abcdef.window", FormatWindowDescriptor(stale));
  home.WriteFile("runtime/zerathyn/0123456789abcdef.sock", "");
  // Lookups treat a descriptor whose process is dead as absent and delete both of its files.
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(FindWindowByClass("UnityWndClass"), 0);
  EXPECT_FALSE(std::filesystem::exists(WindowDescriptorPath(folder, handle)));
  EXPECT_FALSE(std::filesystem::exists(WindowSocketPath(folder, handle)));

  // A live pid whose socket nobody holds (a reused pid) is stale as well.
  stale.pid = getpid();
  home.WriteFile("runtime/zerathyn/0123456789abcdef.window", FormatWindowDescriptor(stale));
  // This process is alive but holds no socket for that handle, so listing drops the descriptor and
  // deletes it too.
  EXPECT_TRUE(ListWindows().empty());
  EXPECT_FALSE(std::filesystem::exists(WindowDescriptorPath(folder, handle)));
}

TEST(Window, MalformedDescriptorIsIgnored) {
  test::TempHome home;
  Window window;
  ASSERT_TRUE(window.Register("Real"));
  home.WriteFile("runtime/zerathyn/00000000000000aa.window", "zrn-window 1\npid nonsense\n");
  // A descriptor with a bad pid and 100 KiB of junk are both skipped, leaving only the real
  // window.
  home.WriteFile("runtime/zerathyn/00000000000000bb.window", std::string(100 * 1024, 'x'));
  auto windows = ListWindows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].handle, window.handle());
}

}  // namespace
}  // namespace zrn::platform
