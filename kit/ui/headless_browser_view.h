// The headless host's browser view: remembers its place, visibility and
// address, and reports a finished load on the UI loop. Tests click links
// through it.
#pragma once

#include "kit/base/weak_callback.h"
#include "kit/ui/browser_view.h"

namespace kit::ui {

class HeadlessBrowserView : public BrowserView, public kit::SupportWeakCallback {
 public:
  void SetBounds(const Rect& windowRect) override { bounds_ = windowRect; }
  void SetVisible(bool visible) override { visible_ = visible; }
  void LoadUrl(const std::string& url) override;
  void SetHandlers(LinkClickHandler onLinkClick, LoadEndHandler onLoadEnd) override;
  void SetPlainHttpAllowed(bool allowed) override { plainHttpAllowed_ = allowed; }
  void ShowDevTools() override { devTools_ = true; }
  void SetFallbackPage(const std::string& html) override { fallbackPage_ = html; }

  // A page link that asks for a new window; what the handler answered.
  bool ClickLink(const std::string& url);
  const std::string& url() const { return url_; }
  const Rect& bounds() const { return bounds_; }
  bool visible() const { return visible_; }
  bool devTools() const { return devTools_; }
  bool plainHttpAllowed() const { return plainHttpAllowed_; }
  const std::string& fallbackPage() const { return fallbackPage_; }

 private:
  Rect bounds_;
  bool visible_ = false;
  bool devTools_ = false;
  bool plainHttpAllowed_ = false;
  std::string url_;
  std::string fallbackPage_;
  LinkClickHandler onLinkClick_;
  LoadEndHandler onLoadEnd_;
};

}  // namespace kit::ui
