/*
 * Creates the headless versions of the host objects and ignores arguments naming a parent window,
 * an owner or an id. PickFolder answers from a queue that tests fill, and falls back to a cancel
 * when the queue is empty.
 */
#include "kit/ui/headless_host.h"

#include "kit/base/plain_message_loop.h"
#include "kit/base/thread_manager.h"
#include "kit/ui/headless_browser_view.h"
#include "kit/ui/headless_tray_icon.h"
#include "kit/ui/headless_window.h"

namespace kit::ui {

std::unique_ptr<kit::MessageLoop> HeadlessHost::CreateMessageLoop() { return std::make_unique<kit::PlainMessageLoop>(); }

std::unique_ptr<HostWindow> HeadlessHost::CreateHostWindow(Window& window) {
  (void)window;
  return std::make_unique<HeadlessWindow>();
}

std::unique_ptr<BrowserView> HeadlessHost::CreateBrowserView(HostWindow& parent) {
  (void)parent;
  // SetBrowserAvailable(false) makes this return null for views created from then on; views
  // created earlier are kept.
  if (!browserAvailable_) return nullptr;
  return std::make_unique<HeadlessBrowserView>();
}

std::unique_ptr<TrayIcon> HeadlessHost::CreateTrayIcon(const std::string& id) {
  (void)id;
  return std::make_unique<HeadlessTrayIcon>();
}

void HeadlessHost::PickFolder(HostWindow* owner, const std::string& title, FolderCallback done) {
  (void)owner;
  lastPickerTitle_ = title;
  // The default answer is a cancel, (0, ""). Queued answers are used in order, one per call.
  std::pair<int, std::string> answer{0, ""};
  if (!folderAnswers_.empty()) {
    answer = folderAnswers_.front();
    folderAnswers_.pop_front();
  }
  // Like the real picker, the answer arrives later on the UI loop.
  kit::ThreadManager::PostTask(kit::kThreadUi, [done = std::move(done), answer] { done(answer.first, answer.second); });
}

}  // namespace kit::ui
