// The embedded browser control: a host web view kept over the control's
// rectangle, with link-click and load-end handlers and an optional
// developer-tools view. It shows https pages only, and plain http ones
// where the owner allows them; nothing else is loaded or navigated to. On a
// display the view is made right after its window's first frame (the
// engine's start-up would hold that frame back); on the headless host when
// the control joins a window. UI thread.
#pragma once

#include <memory>
#include <string>

#include "kit/ui/browser_view.h"
#include "kit/ui/control.h"

namespace kit::ui {

class BrowserControl : public Control {
 public:
  ~BrowserControl() override;
  std::string kind() const override { return "BrowserControl"; }
  void Attach(Window* window, Box* parent) override;

  // True for http(s) addresses, which alone may be loaded or opened.
  [[nodiscard]] static bool IsWebAddress(const std::string& url);
  // Whether the view may show `url` or go there through a link, a script or
  // a redirect: https, plain http only when `plainHttpAllowed`, and the
  // empty page.
  [[nodiscard]] static bool MayShow(const std::string& url, bool plainHttpAllowed);
  // Plain http pages may be shown too (a test or a private network).
  void SetPlainHttpAllowed(bool allowed);
  // Loads `url`; false (and nothing loaded) for an address MayShow refuses.
  bool LoadUrl(const std::string& url);
  const std::string& url() const { return url_; }

  // A link asking for a new window (returns true when handled).
  void AttachLinkClick(BrowserView::LinkClickHandler handler);
  void AttachLoadEnd(BrowserView::LoadEndHandler handler);
  // Shows the developer tools of this page when the skin shows `devView`,
  // the control that marks where it wants them (the host decides how they
  // are shown); a hidden `devView` keeps them closed.
  void AttachDevTools(BrowserControl* devView);
  // What the view shows when its page cannot load (BrowserView::SetFallbackPage).
  void SetFallbackPage(const std::string& html);

  // The host's view, or null before it was made (or when the host has no
  // browser engine).
  BrowserView* view() const { return view_.get(); }
  // Keeps the view's place and visibility in step with the control.
  void SyncNative();

  // Makes the host's view once; the window calls it after its first frame.
  void CreateView();

 private:
  void InstallHandlers();

  std::unique_ptr<BrowserView> view_;
  std::string url_;
  std::string fallbackPage_;
  BrowserView::LinkClickHandler onLinkClick_;
  BrowserView::LoadEndHandler onLoadEnd_;
  bool devTools_ = false;
  bool plainHttpAllowed_ = false;
};

}  // namespace kit::ui
