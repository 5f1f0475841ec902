// A host's embedded web view placed over a browser control's rectangle.
// Owned by its BrowserControl, UI thread.
#pragma once

#include <functional>
#include <string>

#include "kit/ui/geometry.h"

namespace kit::ui {

class BrowserView {
 public:
  // A link that asks for a new window; returns true when handled.
  using LinkClickHandler = std::function<bool(const std::string& url)>;
  using LoadEndHandler = std::function<void(const std::string& url)>;

  virtual ~BrowserView() = default;
  virtual void SetBounds(const Rect& windowRect) = 0;
  virtual void SetVisible(bool visible) = 0;
  // Callers pass only addresses BrowserControl::MayShow allows; the view
  // refuses every other navigation and redirect the page itself starts.
  virtual void LoadUrl(const std::string& url) = 0;
  // Whether plain http pages may be shown (off: https only).
  virtual void SetPlainHttpAllowed(bool allowed) = 0;
  virtual void SetHandlers(LinkClickHandler onLinkClick, LoadEndHandler onLoadEnd) = 0;
  // Shows the developer tools of this view.
  virtual void ShowDevTools() = 0;
  // HTML shown instead of the engine's error page when a page cannot load
  // (offline, a refused certificate, an HTTP error, a download); the next
  // LoadUrl tries the page again.
  virtual void SetFallbackPage(const std::string& html) = 0;
};

}  // namespace kit::ui
