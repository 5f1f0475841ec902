// The GTK host's browser view: a WebKitGTK web view placed in the window's
// GtkLayout over the browser control. Every navigation and redirect, of the
// page or of a frame, goes only where BrowserControl::MayShow allows (https,
// plain http when allowed); links that ask for a new window go to the
// link-click handler and never open a window. It never downloads: a
// response from elsewhere, one it cannot show, or an HTTP error, is refused,
// and a page that cannot load shows the fallback page instead of the
// engine's error page. Owned by its BrowserControl.
#pragma once

#include <string>

#include "kit/ui/browser_view.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _GTlsDatabase GTlsDatabase;
typedef struct _GTlsCertificate GTlsCertificate;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;

namespace kit::ui {

struct WebKitLibrary;

class GtkBrowserView : public BrowserView {
 public:
  // A view of `context` (shared by the host's views) placed in `fixed`;
  // servers whose certificate `authorities` (the host's, may be null) vouch
  // for are trusted besides the system's authorities.
  GtkBrowserView(const WebKitLibrary& webkit, GtkWidget* fixed, WebKitWebContext* context, GTlsDatabase* authorities);
  ~GtkBrowserView() override;

  void SetBounds(const Rect& windowRect) override;
  void SetVisible(bool visible) override;
  void LoadUrl(const std::string& url) override;
  void SetHandlers(LinkClickHandler onLinkClick, LoadEndHandler onLoadEnd) override;
  void SetPlainHttpAllowed(bool allowed) override { plainHttpAllowed_ = allowed; }
  void ShowDevTools() override;
  void SetFallbackPage(const std::string& html) override { fallbackPage_ = html; }

  GtkWidget* widget() const { return view_; }

 private:
  void Connect();
  [[nodiscard]] bool MayShow(const char* uri) const;
  [[nodiscard]] WebKitWebView* webView() const;
  // After a failed TLS check: when the extra authorities vouch for the
  // certificate and the host name, trusts it for that host and loads again.
  bool TrustThroughAuthorities(const char* uri, GTlsCertificate* certificate);
  // A navigation's response: false (refused) for an address the view may
  // not show, what it cannot show, or an error status.
  [[nodiscard]] bool AcceptsResponse(WebKitPolicyDecision* decision) const;
  // Shows the fallback page for the failed `uri`; false when there is none.
  bool ShowFallback(const char* uri);

  const WebKitLibrary& webkit_;
  GtkWidget* fixed_;
  GtkWidget* view_;
  GTlsDatabase* authorities_;
  std::string fallbackPage_;
  bool plainHttpAllowed_ = false;
  LinkClickHandler onLinkClick_;
  LoadEndHandler onLoadEnd_;
};

}  // namespace kit::ui
