/*
 * Runs launcher.exe as a child process and drives it from outside: it is found through a property
 * on its main window and asked for a game check by a posted window message, and SIGKILL ends it.
 * It also counts error-box telemetry records and requests in an nginx access log.
 */
#include "tests/support/launcher_process.h"

#include <signal.h>

#include "platform/process.h"
#include "platform/window_registry.h"
#include "tests/support/eventually.h"
#include "platform/window_messages.h"

namespace zrn::test {
namespace {

constexpr char kMainWindowProperty[] = "_ZRN_LAUNCHER_";

int64_t MainWindow() { return platform::FindWindowByOwnHandleProperty(kMainWindowProperty); }

}  // namespace

bool LauncherProcess::Start(const std::string& folder, std::string* error) {
  // Ends any earlier launcher this object started, so pid_ names only the new one.
  Kill();
  if (!platform::SpawnProcess({folder + "/launcher.exe"}, {}, &pid_, error)) return false;
  if (Eventually([] { return MainWindow() != 0; })) return true;
  *error = "launcher.exe showed no main window";
  return false;
}

void LauncherProcess::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  (void)platform::WaitProcess(pid_, 10000);
  // -1 makes a second Kill, and the destructor's, do nothing.
  pid_ = -1;
}

bool LauncherProcess::AskForGameCheck(const std::function<bool()>& started, int startGame,
                                      std::chrono::milliseconds limit) {
  // Each attempt looks the window up again, posts, then watches `started` for 200 ms; a launcher
  // busy with its own check drops the message, so the post repeats until `limit`.
  return Eventually([&] {
    if (const int64_t window = MainWindow(); window != 0) {
      (void)platform::PostMessage(window, kMsgShowLauncher, 1, startGame);
    }
    return Eventually(started, std::chrono::milliseconds(200));
  }, limit);
}

int ErrorBoxRecords(const std::vector<RecordedRequest>& records) {
  int count = 0;
  for (const RecordedRequest& record : records) {
    if (record.body.find("\"exception\"") != std::string::npos) ++count;
  }
  return count;
}

size_t CountRequests(const std::string& accessLog, const std::string& uri) {
  // The quotes match the whole logged URI, so "a/b" does not count requests for "a/b.cfg".
  const std::string quoted = "\"" + uri + "\"";
  size_t count = 0;
  for (size_t at = accessLog.find(quoted); at != std::string::npos; at = accessLog.find(quoted, at + 1)) ++count;
  return count;
}

}  // namespace zrn::test
