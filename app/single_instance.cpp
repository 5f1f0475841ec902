/*
 * Decides by the named lock whether this process is the first launcher; otherwise it finds the
 * running one's registered window and asks it to come forward.
 */
#include "app/single_instance.h"

#include "platform/window_messages.h"
#include "platform/window_registry.h"

namespace zrn {

SingleInstance::Outcome SingleInstance::Acquire() {
  if (lock_.Acquire(kMainWindowProperty) != platform::NamedLock::Result::kHeldElsewhere) return Outcome::kFirst;
  int64_t other = platform::FindWindowByOwnHandleProperty(kMainWindowProperty);
  if (other == 0 || !ActivateLauncherWindow(other)) return Outcome::kOtherNoWindow;
  return Outcome::kActivatedOther;
}

bool ActivateLauncherWindow(int64_t handle) {
  platform::WindowInfo info;
  if (!platform::GetWindowInfo(handle, &info)) return false;
  auto visible = info.properties.find(kVisibleProperty);
  // A missing visibility property counts as hidden, so the show message goes out before the
  // activation.
  if (visible == info.properties.end() || visible->second == 0) {
    if (platform::PostMessage(handle, kMsgShowLauncher, 0, 0) == platform::MessageResult::kNoWindow) return false;
  }
  // Only a vanished window counts as failure; any other post result counts as delivered.
  return platform::PostMessage(handle, kMsgActivateWindow, 0, 0) != platform::MessageResult::kNoWindow;
}

}  // namespace zrn
