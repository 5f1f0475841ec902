/*
 * Keeps a host web view in step with this control. Each setting (address, plain-http flag,
 * fallback page, developer tools, the two handlers) is stored on the control and sent to the view
 * at once if one exists. When the view is made later, CreateView replays them. Link clicks reach
 * the owner's handler only for http(s) addresses.
 */
#include "kit/ui/browser_control.h"

#include <strings.h>

#include "kit/ui/global_manager.h"
#include "kit/ui/host.h"
#include "kit/ui/window.h"

namespace kit::ui {

BrowserControl::~BrowserControl() {
  if (window() != nullptr) window()->UnregisterNative(this);
}

void BrowserControl::Attach(Window* window, Box* parent) {
  // When moving to another window, the old window must stop tracking this control before the
  // pointer changes.
  if (this->window() != nullptr && this->window() != window) this->window()->UnregisterNative(this);
  Control::Attach(window, parent);
  if (window == nullptr) return;
  window->RegisterNative(this);
  // Otherwise the window calls CreateView after its first frame.
  if (window->global().host().headless() || window->firstFramePainted()) CreateView();
}

void BrowserControl::CreateView() {
  // Runs at most once. If the host has no browser engine, view_ stays null and every setter below
  // just keeps its value.
  if (view_ || window() == nullptr || window()->host() == nullptr) return;
  view_ = window()->global().host().CreateBrowserView(*window()->host());
  if (!view_) return;
  InstallHandlers();
  view_->SetPlainHttpAllowed(plainHttpAllowed_);
  view_->SetFallbackPage(fallbackPage_);
  if (devTools_) view_->ShowDevTools();
  // The stored address is loaded before SyncNative places and shows the view.
  if (!url_.empty()) view_->LoadUrl(url_);
  SyncNative();
}

bool BrowserControl::IsWebAddress(const std::string& url) {
  return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

bool BrowserControl::MayShow(const std::string& url, bool plainHttpAllowed) {
  return strncasecmp(url.c_str(), "https://", 8) == 0 || (plainHttpAllowed && IsWebAddress(url)) ||
         url == "about:blank";
}

void BrowserControl::SetPlainHttpAllowed(bool allowed) {
  plainHttpAllowed_ = allowed;
  if (view_) view_->SetPlainHttpAllowed(allowed);
}

bool BrowserControl::LoadUrl(const std::string& url) {
  // about:blank passes MayShow but not IsWebAddress, so it is refused here. url_ is kept even
  // without a view so that CreateView can load it later.
  if (!IsWebAddress(url) || !MayShow(url, plainHttpAllowed_)) return false;
  url_ = url;
  if (view_) view_->LoadUrl(url);
  return true;
}

void BrowserControl::AttachLinkClick(BrowserView::LinkClickHandler handler) {
  onLinkClick_ = std::move(handler);
  InstallHandlers();
}

void BrowserControl::AttachLoadEnd(BrowserView::LoadEndHandler handler) {
  onLoadEnd_ = std::move(handler);
  InstallHandlers();
}

void BrowserControl::AttachDevTools(BrowserControl* devView) {
  // The tools show where the skin shows their control; a hidden one keeps them closed.
  devTools_ = devView != nullptr && devView->IsVisibleInTree();
  if (view_ && devTools_) view_->ShowDevTools();
}

void BrowserControl::SetFallbackPage(const std::string& html) {
  fallbackPage_ = html;
  if (view_) view_->SetFallbackPage(html);
}

void BrowserControl::InstallHandlers() {
  if (!view_) return;
  // The view may call back after the control has gone: bind weakly.
  std::weak_ptr<bool> alive = aliveToken();
  view_->SetHandlers(
      [this, alive](const std::string& url) {
        return !alive.expired() && onLinkClick_ && IsWebAddress(url) ? onLinkClick_(url) : false;
      },
      [this, alive](const std::string& url) {
        if (!alive.expired() && onLoadEnd_) onLoadEnd_(url);
      });
}

void BrowserControl::SyncNative() {
  if (!view_) return;
  view_->SetBounds(rect_);
  // Hidden when any ancestor is hidden or the rectangle is empty.
  view_->SetVisible(IsVisibleInTree() && !rect_.empty());
}

}  // namespace kit::ui
