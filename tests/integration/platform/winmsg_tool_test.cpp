// zrn-winmsg against a real window-owning process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>

#include "platform/process.h"
#include "platform/window_registry.h"
#include "tests/integration/platform/peer/peer_messages.h"
#include "tests/integration/platform/peer_process.h"

// environ is handed to posix_spawn below, so zrn-winmsg inherits this test process's environment.
extern char** environ;

namespace zrn::platform {
namespace {

using test::Eventually;
using test::PeerProcess;
namespace peer = test::peer;

// Result of one zrn-winmsg run; exit_code stays -1, and out and err stay empty, when the tool
// could not be started or did not exit normally.
struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs zrn-winmsg with `args`, its output captured in files.
ToolRun RunWinmsg(const std::vector<std::string>& args) {
  // A fresh folder for each run, so the out and err files opened below without O_TRUNC always
  // start empty.
  test::TempFolder folder;
  std::vector<std::string> argv = {test::BinDir() + "/zrn-winmsg"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  // posix_spawn wants non-const char pointers; these point into argv, which must outlive the spawn
  // call, and the list ends with the null entry it requires.
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's descriptors 1 and 2 are opened onto files, so its stdout and stderr are read back
  // only once it has exited.
  posix_spawn_file_actions_addopen(&actions, 1, folder.Join("out").c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, folder.Join("err").c_str(), O_WRONLY | O_CREAT, 0600);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ToolRun run;
  if (rc != 0) return run;
  ProcessExit exit;
  // Only a process that exited normally has its code and output copied; otherwise the run keeps
  // its -1.
  if (WaitProcess(pid, -1, &exit) != WaitResult::kExited) return run;
  run.exit_code = exit.exit_code;
  run.out = folder.ReadFile("out");
  run.err = folder.ReadFile("err");
  return run;
}

class WinmsgTool : public ::testing::Test {
 protected:
  // Every test begins only once the peer's window is found by its last property, and handle_ then
  // holds that window's handle for building expected output.
  void SetUp() override {
    // Properties come after registration, in order: wait for the last one.
    ASSERT_TRUE(Eventually([&] { return (handle_ = FindWindowByProperty("level", 3)) != 0; }));
  }

  test::TempHome home_;
  // Members are built in declaration order, so the peer starts after home_ exists, and its
  // destructor kills it before home_ goes away.
  PeerProcess game_{{"window", "UnityWndClass", "_ZRN_LAUNCHER_=self", "level=3"}};
  int64_t handle_ = 0;
};

TEST_F(WinmsgTool, ListsTheWindowWithItsProperties) {
  ToolRun run = RunWinmsg({"list"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::string id = std::to_string(handle_);
  // The listing is one tab-separated line: handle, owner pid, class, then each property; the
  // "self" given for _ZRN_LAUNCHER_ shows up as the window's own handle.
  EXPECT_EQ(run.out, id + "\t" + std::to_string(game_.pid()) + "\tUnityWndClass\t_ZRN_LAUNCHER_=" + id + "\tlevel=3\n");
}

TEST_F(WinmsgTool, SendPrintsTheReplyForEveryWayOfNamingTheWindow) {
  std::string echo = std::to_string(peer::kEcho);
  for (const std::vector<std::string>& target : std::vector<std::vector<std::string>>{
           {"--class", "UnityWndClass"},
           {"--property", "_ZRN_LAUNCHER_"},
           {"--property", "level=3"},
           {"--handle", std::to_string(handle_)},
           {"--handle", "0x" + [&] {
              // 17 chars hold the 16 hex digits of any 64-bit value plus the terminator.
              char hex[17];
              std::snprintf(hex, sizeof(hex), "%llx", static_cast<unsigned long long>(handle_));
              return std::string(hex);
            }()}}) {
    std::vector<std::string> args = {"send"};
    args.insert(args.end(), target.begin(), target.end());
    // kEcho replies wparam * 3 + lparam, so -2 and 0x10 give -2 * 3 + 16 = 10; this also shows
    // that negative and hex arguments are parsed.
    args.insert(args.end(), {echo, "-2", "0x10"});
    ToolRun run = RunWinmsg(args);
    EXPECT_EQ(run.exit_code, 0) << target[1] << ": " << run.err;
    EXPECT_EQ(run.out, "10\n") << target[1];
  }
}

TEST_F(WinmsgTool, PostedMessagesArrive) {
  // Message 2026 is posted twice with wparams 4 and 5; kSumPosts then replies 4 + 5 = 9 only if
  // both posts reached the peer.
  EXPECT_EQ(RunWinmsg({"post", "--class", "UnityWndClass", "2026", "4"}).exit_code, 0);
  EXPECT_EQ(RunWinmsg({"post", "--class", "UnityWndClass", "2026", "5"}).exit_code, 0);
  ToolRun run = RunWinmsg({"send", "--class", "UnityWndClass", std::to_string(peer::kSumPosts)});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "9\n");
}

TEST_F(WinmsgTool, FailuresHaveTheirExitCodes) {
  ToolRun missing = RunWinmsg({"send", "--class", "NoSuchClass", "1"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("no window matches"), std::string::npos) << missing.err;
  // kHang never returns, so only the --timeout of 50 ends the send; a timeout fails with exit code
  // 1, the same as a missing window.
  EXPECT_EQ(RunWinmsg({"send", "--timeout", "50", "--class", "UnityWndClass", std::to_string(peer::kHang)})
                .exit_code,
            1);
}

// One malformed command line and the name of its test case.
struct BadUsage {
  const char* name;
  std::vector<std::string> args;
};

class WinmsgUsage : public ::testing::TestWithParam<BadUsage> {};

// No peer runs here, so the arguments must be refused before any window lookup: a lookup that
// found nothing would exit 1, not 2.
TEST_P(WinmsgUsage, ExitsTwoWithUsage) {
  test::TempHome home;
  ToolRun run = RunWinmsg(GetParam().args);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("usage: zrn-winmsg"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty());
}

// 4294967296 is 2^32, one past the largest uint32 message; 9223372036854775808 is 2^63, one past
// the largest int64 wparam; --timeout is accepted only with send; each name becomes a test name,
// so it holds only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, WinmsgUsage,
    ::testing::Values(BadUsage{"nothing", {}}, BadUsage{"unknown_command", {"frob"}},
                      BadUsage{"no_target", {"post", "2026"}},
                      BadUsage{"no_message", {"post", "--class", "X"}},
                      BadUsage{"two_targets", {"post", "--class", "X", "--handle", "5", "1"}},
                      BadUsage{"too_many_numbers", {"post", "--class", "X", "1", "2", "3", "4"}},
                      BadUsage{"message_not_a_number", {"post", "--class", "X", "abc"}},
                      BadUsage{"message_too_big", {"post", "--class", "X", "4294967296"}},
                      BadUsage{"negative_message", {"post", "--class", "X", "-1"}},
                      BadUsage{"wparam_overflow", {"post", "--class", "X", "1", "9223372036854775808"}},
                      BadUsage{"timeout_on_post", {"post", "--timeout", "5", "--class", "X", "1"}},
                      BadUsage{"missing_value", {"send", "--class"}},
                      BadUsage{"bad_handle", {"send", "--handle", "-3", "1"}},
                      BadUsage{"bad_property_value", {"send", "--property", "a=b", "1"}},
                      BadUsage{"list_with_extra", {"list", "now"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zrn::platform
