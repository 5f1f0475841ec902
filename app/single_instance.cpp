#include "app/single_instance.h"

#include <cstdio>
#include <string>

#include "platform/window_messages.h"
#include "platform/window_registry.h"

namespace zrn {

SingleInstance::Outcome SingleInstance::Acquire() {
  std::string error;
  const platform::NamedLock::Result result = lock_.Acquire(kMainWindowProperty, &error);
  if (result == platform::NamedLock::Result::kAcquired) return Outcome::kFirst;
  // A lock that cannot be taken counts as held: two launchers would update
  // the same files at once.
  if (result == platform::NamedLock::Result::kError) std::fprintf(stderr, "launcher.exe: %s\n", error.c_str());
  int64_t other = platform::FindWindowByOwnHandleProperty(kMainWindowProperty);
  if (other == 0 || !ActivateLauncherWindow(other)) return Outcome::kOtherNoWindow;
  return Outcome::kActivatedOther;
}

bool ActivateLauncherWindow(int64_t handle) {
  platform::WindowInfo info;
  if (!platform::GetWindowInfo(handle, &info)) return false;
  auto visible = info.properties.find(kVisibleProperty);
  if (visible == info.properties.end() || visible->second == 0) {
    if (platform::PostMessage(handle, kMsgShowLauncher, 0, 0) == platform::MessageResult::kNoWindow) return false;
  }
  return platform::PostMessage(handle, kMsgActivateWindow, 0, 0) != platform::MessageResult::kNoWindow;
}

}  // namespace zrn
