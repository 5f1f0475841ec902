/*
 * Ends processes a test has left behind. EndProgramsUnder finds, through /proc, every process
 * whose executable lies under a folder and kills it with SIGKILL. EndStartedGame asks the game
 * window to close by a message, and kills its process if the game's instance lock can still not be
 * taken after 5 s.
 */
#include "tests/support/started_game.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/named_lock.h"
#include "platform/window_registry.h"
#include "tests/support/eventually.h"
#include "platform/window_messages.h"

namespace zrn::test {

namespace {

using namespace std::chrono_literals;

constexpr char kGameWindowClass[] = "UnityWndClass";
constexpr char kGameInstanceLock[] = "_KELD_Instance_";

bool GameEnded() {
  // The game counts as ended once its instance lock can be acquired.
  return platform::NamedLock::Probe(kGameInstanceLock) == platform::NamedLock::Result::kAcquired;
}

// Processes (not this one) whose executable lies under `folder`.
std::vector<pid_t> ProgramsUnder(const std::string& folder) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    // Only the numeric entries of /proc are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    std::error_code unreadable;
    // A process whose exe link cannot be read, such as one that has already gone, is skipped.
    const std::string exe = std::filesystem::read_symlink(entry.path() / "exe", unreadable);
    // The trailing slash keeps a sibling folder that shares the prefix from matching.
    if (!unreadable && pid != getpid() && exe.starts_with(folder + "/")) found.push_back(pid);
  }
  return found;
}

// Gone, or a zombie nobody has reaped yet.
bool ProcessEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t close = line.rfind(')');
  // The state letter follows ") " after the command name. That name may itself contain
  // parentheses, hence the search for the last one. A stat file that cannot be read counts as
  // ended.
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace

void EndProgramsUnder(const std::string& folder) {
  const std::vector<pid_t> programs = ProgramsUnder(folder);
  for (pid_t pid : programs) ::kill(pid, SIGKILL);
  (void)Eventually([&] {
    for (pid_t pid : programs) {
      if (!ProcessEnded(pid)) return false;
    }
    return true;
  }, 5s);
}

void EndStartedGame() {
  const int64_t game = platform::FindWindowByClass(kGameWindowClass);
  if (game == 0) return;
  platform::WindowInfo info;
  const bool known = platform::GetWindowInfo(game, &info);
  (void)platform::SendMessage(game, kMsgClose, 0, 0, 2s);
  // Without a known pid from the window there is nothing to kill, so it returns.
  if (Eventually(GameEnded, 5s) || !known || info.pid <= 0) return;
  ::kill(info.pid, SIGKILL);
  (void)Eventually(GameEnded, 5s);
}

}  // namespace zrn::test
