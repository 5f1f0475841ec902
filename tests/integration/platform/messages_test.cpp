// Window messages between two real processes.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/runtime_dir.h"
#include "platform/window_registry.h"
#include "tests/integration/platform/peer/peer_messages.h"
#include "tests/integration/platform/peer_process.h"

namespace zrn::platform {
namespace {

using namespace std::chrono_literals;
using test::Eventually;
using test::PeerProcess;
namespace peer = test::peer;

constexpr auto kLong = std::chrono::milliseconds(60000);  // only reached when something is broken

// Polls for the class. On giving up it records the failure and returns 0, which is why callers
// follow with ASSERT_NE.
int64_t AwaitWindow(const std::string& class_name) {
  int64_t handle = 0;
  EXPECT_TRUE(Eventually([&] { return (handle = FindWindowByClass(class_name)) != 0; })) << class_name;
  return handle;
}

TEST(MessagesBetweenProcesses, PostSendAndFind) {
  test::TempHome home;
  PeerProcess game({"window", "UnityWndClass", "_ZRN_LAUNCHER_=self", "score=42"});
  // Properties come after registration, in order: wait for the last one.
  int64_t handle = 0;
  ASSERT_TRUE(Eventually([&] { return (handle = FindWindowByProperty("score", 42)) != 0; }));
  EXPECT_EQ(FindWindowByClass("UnityWndClass"), handle);
  EXPECT_TRUE(IsWindow(handle));
  // "_ZRN_LAUNCHER_=self" made the peer store its own handle in that property, which is what this
  // lookup matches.
  EXPECT_EQ(FindWindowByOwnHandleProperty("_ZRN_LAUNCHER_"), handle);
  EXPECT_EQ(FindWindowByProperty("score", 42), handle);
  EXPECT_EQ(FindWindowByProperty("score", 41), 0);
  WindowInfo info;
  ASSERT_TRUE(GetWindowInfo(handle, &info));
  EXPECT_EQ(info.pid, game.pid());

  // The peer adds the wparam of every message it does not know to a sum, and kSumPosts returns
  // that sum: 5 + 7 = 12. The send is answered only after both posts have been handled.
  EXPECT_EQ(PostMessage(handle, 2526, 5, 0), MessageResult::kOk);
  EXPECT_EQ(PostMessage(handle, 2528, 7, 0), MessageResult::kOk);
  int64_t reply = 0;
  ASSERT_EQ(SendMessage(handle, peer::kSumPosts, 0, 0, kLong, &reply), MessageResult::kOk);
  EXPECT_EQ(reply, 12);
  // The peer answers kEcho with wparam*3 + lparam, here -12 + 2^40. This checks that negative
  // values and values wider than 32 bits pass both ways.
  ASSERT_EQ(SendMessage(handle, peer::kEcho, -4, 1LL << 40, kLong, &reply), MessageResult::kOk);
  EXPECT_EQ(reply, -12 + (1LL << 40));
}

TEST(MessagesBetweenProcesses, PeerThatDiesInsteadOfAnsweringFailsTheSend) {
  test::TempHome home;
  PeerProcess game({"window", "Mortal"});
  int64_t handle = AwaitWindow("Mortal");
  ASSERT_NE(handle, 0);
  // The peer exits without replying, and the send reports kPeerGone instead of waiting out kLong.
  EXPECT_EQ(SendMessage(handle, peer::kDie, 0, 0, kLong), MessageResult::kPeerGone);
  EXPECT_EQ(game.Wait().exit_code, 0);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(FindWindowByClass("Mortal"), 0);
}

TEST(MessagesBetweenProcesses, HungPeerTimesOut) {
  test::TempHome home;
  PeerProcess game({"window", "Hung"});
  int64_t handle = AwaitWindow("Hung");
  ASSERT_NE(handle, 0);
  // Once kHang blocks the peer, it handles nothing more, so the echo after it times out too. A
  // post does not wait for an answer, so it still succeeds.
  EXPECT_EQ(SendMessage(handle, peer::kHang, 0, 0, 100ms), MessageResult::kTimedOut);
  EXPECT_EQ(SendMessage(handle, peer::kEcho, 1, 1, 100ms), MessageResult::kTimedOut);
  EXPECT_TRUE(IsWindow(handle));  // hung, yet a window
  EXPECT_EQ(PostMessage(handle, 2026, 0, 0), MessageResult::kOk);
}

TEST(MessagesBetweenProcesses, PeerDyingWhileASendWaitsEndsTheWait) {
  test::TempHome home;
  PeerProcess game({"window", "Dying"});
  int64_t handle = AwaitWindow("Dying");
  ASSERT_NE(handle, 0);
  // The peer dies once our next send is queued; that send must not wait
  // out its long time-out.
  EXPECT_EQ(SendMessage(handle, peer::kDieOnNext, 0, 0, 100ms), MessageResult::kTimedOut);
  EXPECT_EQ(SendMessage(handle, peer::kEcho, 1, 1, kLong), MessageResult::kPeerGone);
  EXPECT_EQ(game.Wait().exit_code, 0);
}

TEST(MessagesBetweenProcesses, KilledPeerLeavesNoFindableWindow) {
  test::TempHome home;
  PeerProcess game({"window", "UnityWndClass"});
  int64_t handle = AwaitWindow("UnityWndClass");
  ASSERT_NE(handle, 0);
  std::string folder;
  ASSERT_TRUE(EnsureRuntimeDir(&folder));
  // The descriptor file exists while the window lives. The killed peer cannot remove its files,
  // yet after the calls below neither the descriptor nor the socket remains.
  ASSERT_TRUE(std::filesystem::exists(WindowDescriptorPath(folder, handle)));
  game.Kill();
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(PostMessage(handle, 2026, 0, 0), MessageResult::kNoWindow);
  EXPECT_EQ(SendMessage(handle, peer::kEcho, 0, 0, kLong), MessageResult::kNoWindow);
  EXPECT_EQ(FindWindowByClass("UnityWndClass"), 0);
  EXPECT_FALSE(std::filesystem::exists(WindowDescriptorPath(folder, handle)));
  EXPECT_FALSE(std::filesystem::exists(WindowSocketPath(folder, handle)));
}

TEST(MessagesBetweenProcesses, ListShowsEveryLiveWindowNewestFirst) {
  test::TempHome home;
  // The test waits for the property of the first window before starting the second, so the order
  // of registration is fixed.
  PeerProcess first({"window", "First", "a=1"});
  ASSERT_TRUE(Eventually([] { return FindWindowByProperty("a", 1) != 0; }));
  PeerProcess second({"window", "Second"});
  ASSERT_NE(AwaitWindow("Second"), 0);
  auto windows = ListWindows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0].class_name, "Second");
  EXPECT_EQ(windows[0].pid, second.pid());
  EXPECT_EQ(windows[1].class_name, "First");
  EXPECT_EQ(windows[1].properties, (std::map<std::string, int64_t>{{"a", 1}}));
}

}  // namespace
}  // namespace zrn::platform
