#include "kit/ui/gtk_browser_view.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "kit/ui/browser_control.h"

namespace kit::ui {
namespace {

// A plain function as a GLib signal handler (lambdas hold commas the G_CALLBACK macro cannot take).
template <class Fn>
GCallback Callback(Fn* fn) {
  return reinterpret_cast<GCallback>(fn);
}

}  // namespace

GtkBrowserView::GtkBrowserView(GtkWidget* fixed, WebKitWebContext* context)
    : fixed_(fixed), view_(webkit_web_view_new_with_context(context)) {
  g_object_ref_sink(view_);
  gtk_fixed_put(GTK_FIXED(fixed_), view_, 0, 0);
  gtk_widget_set_no_show_all(view_, TRUE);
  Connect();
}

GtkBrowserView::~GtkBrowserView() {
  gtk_widget_destroy(view_);
  g_object_unref(view_);
}

void GtkBrowserView::Connect() {
  g_signal_connect(view_, "load-changed", Callback(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
                     auto* me = static_cast<GtkBrowserView*>(self);
                     if (event != WEBKIT_LOAD_FINISHED || !me->onLoadEnd_) return;
                     const gchar* uri = webkit_web_view_get_uri(view);
                     me->onLoadEnd_(uri != nullptr ? uri : "");
                   }),
                   this);
  g_signal_connect(view_, "decide-policy",
                   Callback(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer self) -> gboolean {
                     auto* me = static_cast<GtkBrowserView*>(self);
                     if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
                     WebKitNavigationAction* action =
                         webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                     const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                     std::string url = uri != nullptr ? uri : "";
                     if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                       webkit_policy_decision_ignore(decision);
                       if (me->onLinkClick_ && BrowserControl::IsWebAddress(url)) me->onLinkClick_(url);
                       return TRUE;
                     }
                     if (!BrowserControl::IsWebAddress(url) && url != "about:blank") {
                       webkit_policy_decision_ignore(decision);
                       return TRUE;
                     }
                     return FALSE;
                   }),
                   this);
}

void GtkBrowserView::SetBounds(const Rect& windowRect) {
  gtk_fixed_move(GTK_FIXED(fixed_), view_, windowRect.left, windowRect.top);
  gtk_widget_set_size_request(view_, std::max(1, windowRect.width()), std::max(1, windowRect.height()));
}

void GtkBrowserView::SetVisible(bool visible) { gtk_widget_set_visible(view_, visible); }

void GtkBrowserView::LoadUrl(const std::string& url) { webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), url.c_str()); }

void GtkBrowserView::SetHandlers(LinkClickHandler onLinkClick, LoadEndHandler onLoadEnd) {
  onLinkClick_ = std::move(onLinkClick);
  onLoadEnd_ = std::move(onLoadEnd);
}

void GtkBrowserView::ShowDevTools() {
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view_));
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  webkit_web_inspector_show(webkit_web_view_get_inspector(WEBKIT_WEB_VIEW(view_)));
}

}  // namespace kit::ui
