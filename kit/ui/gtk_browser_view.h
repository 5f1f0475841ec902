// The GTK host's browser view: a WebKitGTK web view placed in the window's
// GtkLayout over the browser control. Page navigation is allowed to http(s)
// only; links that ask for a new window go to the link-click handler and
// never open a window. Owned by its BrowserControl.
#pragma once

#include "kit/ui/browser_view.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _GTlsDatabase GTlsDatabase;
typedef struct _GTlsCertificate GTlsCertificate;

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
  void ShowDevTools() override;

  GtkWidget* widget() const { return view_; }

 private:
  void Connect();
  [[nodiscard]] WebKitWebView* webView() const;
  // After a failed TLS check: when the extra authorities vouch for the
  // certificate and the host name, trusts it for that host and loads again.
  bool TrustThroughAuthorities(const char* uri, GTlsCertificate* certificate);

  const WebKitLibrary& webkit_;
  GtkWidget* fixed_;
  GtkWidget* view_;
  GTlsDatabase* authorities_;
  LinkClickHandler onLinkClick_;
  LoadEndHandler onLoadEnd_;
};

}  // namespace kit::ui
