/*
 * Wraps a WebKit web view placed in a GTK layout, calling WebKit through the WebKitLibrary table.
 * Its signal handlers carry the load policy. Navigations and responses pass through MayShow, and
 * new-window requests go to the link handler instead of opening. Failed loads show the skin's
 * fallback HTML, and a certificate WebKit rejects is accepted only when it verifies against the
 * given authorities for the request's host. Each handler receives this object as user data, and
 * SetHandlers supplies the link and load-end callbacks they call.
 */
#include "kit/ui/gtk_browser_view.h"

#include <gtk/gtk.h>
#include <string>

#include "kit/ui/browser_control.h"
#include "kit/ui/webkit_library.h"

namespace kit::ui {
namespace {

// A plain function as a GLib signal handler (lambdas hold commas the G_CALLBACK macro cannot take).
template <class Fn>
GCallback Callback(Fn* fn) {
  // The cast only erases the type: GLib calls the function with the signal's own arguments, so
  // each handler's parameter list must match its signal.
  return reinterpret_cast<GCallback>(fn);
}

}  // namespace

GtkBrowserView::GtkBrowserView(const WebKitLibrary& webkit, GtkWidget* fixed, WebKitWebContext* context,
                               GTlsDatabase* authorities)
    : webkit_(webkit), fixed_(fixed), view_(webkit.web_view_new_with_context(context)), authorities_(authorities) {
  // Sinking takes over the floating reference, so the widget stays alive until the destructor's
  // unref.
  g_object_ref_sink(view_);
  // The view starts at the layout's origin; SetBounds later moves and sizes it in window pixels.
  gtk_layout_put(GTK_LAYOUT(fixed_), view_, 0, 0);
  // No-show-all keeps a show-all on the window from revealing the view, leaving SetVisible in
  // charge.
  gtk_widget_set_no_show_all(view_, TRUE);
  Connect();
}

GtkBrowserView::~GtkBrowserView() {
  gtk_widget_destroy(view_);
  g_object_unref(view_);
}

void GtkBrowserView::Connect() {
  g_signal_connect(view_, "load-failed-with-tls-errors",
                   Callback(+[](WebKitWebView*, gchar* uri, GTlsCertificate* certificate, GTlsCertificateFlags,
                                gpointer self) -> gboolean {
                     // TRUE marks the TLS error handled, and TrustThroughAuthorities has then
                     // reloaded the address itself; FALSE leaves the error unhandled.
                     return static_cast<GtkBrowserView*>(self)->TrustThroughAuthorities(uri, certificate);
                   }),
                   this);
  // Offline, a refused certificate, a refused response: the skin's quiet line, not the engine's error page.
  g_signal_connect(view_, "load-failed",
                   Callback(+[](WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer self) -> gboolean {
                     // With no fallback page set this returns FALSE, leaving WebKit to report the
                     // failure in its own way.
                     return static_cast<GtkBrowserView*>(self)->ShowFallback(uri);
                   }),
                   this);
  g_signal_connect(view_, "load-changed", Callback(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
                     auto* me = static_cast<GtkBrowserView*>(self);
                     // Only the finished stage is reported; a null address reaches the handler as
                     // an empty string.
                     if (event != WEBKIT_LOAD_FINISHED || !me->onLoadEnd_) return;
                     const gchar* uri = me->webkit_.web_view_get_uri(view);
                     me->onLoadEnd_(uri != nullptr ? uri : "");
                   }),
                   this);
  g_signal_connect(view_, "decide-policy",
                   Callback(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer self) -> gboolean {
                     auto* me = static_cast<GtkBrowserView*>(self);
                     if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
                       // FALSE lets WebKit apply its default handling to an accepted response.
                       if (me->AcceptsResponse(decision)) return FALSE;
                       me->webkit_.policy_decision_ignore(decision);  // the load then fails: fallback
                       return TRUE;
                     }
                     const WebKitLibrary& webkit = me->webkit_;
                     // Navigation and new-window decisions are navigation policy decisions.
                     WebKitNavigationAction* action = webkit.navigation_policy_decision_get_navigation_action(
                         reinterpret_cast<WebKitNavigationPolicyDecision*>(decision));
                     const gchar* uri = webkit.uri_request_get_uri(webkit.navigation_action_get_request(action));
                     std::string url = uri != nullptr ? uri : "";
                     // A new window is never opened here; a web address goes to the link handler
                     // instead.
                     if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                       webkit.policy_decision_ignore(decision);
                       if (me->onLinkClick_ && BrowserControl::IsWebAddress(url)) me->onLinkClick_(url);
                       return TRUE;
                     }
                     // A redirect asks again with its new address.
                     if (!me->MayShow(url.c_str())) {
                       webkit.policy_decision_ignore(decision);
                       return TRUE;
                     }
                     return FALSE;
                   }),
                   this);
}

bool GtkBrowserView::MayShow(const char* uri) const {
  return uri != nullptr && BrowserControl::MayShow(uri, plainHttpAllowed_);
}

bool GtkBrowserView::AcceptsResponse(WebKitPolicyDecision* decision) const {
  auto* response = reinterpret_cast<WebKitResponsePolicyDecision*>(decision);
  if (!webkit_.response_policy_decision_is_mime_type_supported(response)) return false;
  WebKitURIResponse* answer = webkit_.response_policy_decision_get_response(response);
  // With no response object there is nothing to check, so the response is accepted.
  if (answer == nullptr) return true;
  // Statuses of 400 and above are refused, so a 404 shows the fallback instead of the server's
  // page.
  return MayShow(webkit_.uri_response_get_uri(answer)) && webkit_.uri_response_get_status_code(answer) < 400;
}

bool GtkBrowserView::ShowFallback(const char* uri) {
  if (fallbackPage_.empty()) return false;
  // The failed address stays the page's, so a later LoadUrl of it loads it
  // again; one the view may not show is not taken even as that.
  webkit_.web_view_load_alternate_html(webView(), fallbackPage_.c_str(), MayShow(uri) ? uri : "about:blank",
                                       nullptr);
  return true;
}

bool GtkBrowserView::TrustThroughAuthorities(const char* uri, GTlsCertificate* certificate) {
  // Without authorities, an address or a certificate this returns FALSE, leaving the error
  // unhandled.
  if (authorities_ == nullptr || uri == nullptr || certificate == nullptr) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return false;
  const std::string host = g_uri_get_host(parsed) != nullptr ? g_uri_get_host(parsed) : "";
  // GLib gives -1 when the address names no port, so such an address is checked against port 443.
  const int port = g_uri_get_port(parsed);
  g_uri_unref(parsed);
  if (host.empty()) return false;
  // The chain must lead to one of the authorities and name this host.
  GSocketConnectable* identity = g_network_address_new(host.c_str(), static_cast<guint16>(port > 0 ? port : 443));
  GError* error = nullptr;
  const GTlsCertificateFlags problems =
      g_tls_database_verify_chain(authorities_, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER, identity,
                                  nullptr, G_TLS_DATABASE_VERIFY_NONE, nullptr, &error);
  g_object_unref(identity);
  // Any flag or error rejects the chain, so only a fully verified chain earns an exception.
  const bool vouched = problems == 0 && error == nullptr;
  if (error != nullptr) g_error_free(error);
  if (!vouched) return false;
  WebKitWebView* view = webView();
  // The exception is tied to this certificate and host in the view's context; the address is then
  // loaded again.
  webkit_.web_context_allow_tls_certificate_for_host(webkit_.web_view_get_context(view), certificate, host.c_str());
  webkit_.web_view_load_uri(view, uri);
  return true;
}

WebKitWebView* GtkBrowserView::webView() const { return reinterpret_cast<WebKitWebView*>(view_); }

void GtkBrowserView::SetBounds(const Rect& windowRect) {
  gtk_layout_move(GTK_LAYOUT(fixed_), view_, windowRect.left, windowRect.top);
  // Each side is clamped to at least 1 pixel, so an empty rect still gives a valid size request.
  gtk_widget_set_size_request(view_, std::max(1, windowRect.width()), std::max(1, windowRect.height()));
}

void GtkBrowserView::SetVisible(bool visible) { gtk_widget_set_visible(view_, visible); }

void GtkBrowserView::LoadUrl(const std::string& url) { webkit_.web_view_load_uri(webView(), url.c_str()); }

void GtkBrowserView::SetHandlers(LinkClickHandler onLinkClick, LoadEndHandler onLoadEnd) {
  onLinkClick_ = std::move(onLinkClick);
  onLoadEnd_ = std::move(onLoadEnd);
}

void GtkBrowserView::ShowDevTools() {
  WebKitSettings* settings = webkit_.web_view_get_settings(webView());
  webkit_.settings_set_enable_developer_extras(settings, TRUE);
  webkit_.web_inspector_show(webkit_.web_view_get_inspector(webView()));
}

}  // namespace kit::ui
