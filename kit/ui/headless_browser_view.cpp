/*
 * Records the last requested address and reports a finished load later on the UI loop, but only
 * when no later LoadUrl has replaced it; link clicks go straight to the stored handler.
 */
#include "kit/ui/headless_browser_view.h"

#include "kit/base/thread_manager.h"

namespace kit::ui {

void HeadlessBrowserView::LoadUrl(const std::string& url) {
  url_ = url;
  // The url is captured by value and compared when the task runs. For LoadUrl("a") followed by
  // LoadUrl("b") before the loop turns, only "b" is reported.
  kit::ThreadManager::PostTask(kit::kThreadUi, ToWeakCallback([this, url] {
                                 if (onLoadEnd_ && url == url_) onLoadEnd_(url);
                               }));
}

void HeadlessBrowserView::SetHandlers(LinkClickHandler onLinkClick, LoadEndHandler onLoadEnd) {
  onLinkClick_ = std::move(onLinkClick);
  onLoadEnd_ = std::move(onLoadEnd);
}

bool HeadlessBrowserView::ClickLink(const std::string& url) { return onLinkClick_ ? onLinkClick_(url) : false; }

}  // namespace kit::ui
