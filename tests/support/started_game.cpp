#include "tests/support/started_game.h"

#include <signal.h>

#include <chrono>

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
  return platform::NamedLock::Probe(kGameInstanceLock) == platform::NamedLock::Result::kAcquired;
}

}  // namespace

void EndStartedGame() {
  const int64_t game = platform::FindWindowByClass(kGameWindowClass);
  if (game == 0) return;
  platform::WindowInfo info;
  const bool known = platform::GetWindowInfo(game, &info);
  (void)platform::SendMessage(game, kMsgClose, 0, 0, 2s);
  if (Eventually(GameEnded, 5s) || !known || info.pid <= 0) return;
  ::kill(info.pid, SIGKILL);
  (void)Eventually(GameEnded, 5s);
}

}  // namespace zrn::test
