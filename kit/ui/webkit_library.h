// WebKitGTK, opened when the first browser view is made rather than linked:
// loading the engine and its many libraries at process start cost tens of
// milliseconds before the first window could be painted. Holds the engine's
// functions the GTK host uses. Loaded once, on the UI thread; never unloaded.
#pragma once

#include <webkit2/webkit2.h>

namespace kit::ui {

struct WebKitLibrary {
  decltype(&webkit_web_context_get_default) web_context_get_default;
  decltype(&webkit_web_context_new_with_website_data_manager) web_context_new_with_website_data_manager;
  decltype(&webkit_web_context_allow_tls_certificate_for_host) web_context_allow_tls_certificate_for_host;
  decltype(&webkit_website_data_manager_new) website_data_manager_new;
  decltype(&webkit_web_view_new_with_context) web_view_new_with_context;
  decltype(&webkit_web_view_load_uri) web_view_load_uri;
  decltype(&webkit_web_view_get_uri) web_view_get_uri;
  decltype(&webkit_web_view_get_context) web_view_get_context;
  decltype(&webkit_web_view_get_settings) web_view_get_settings;
  decltype(&webkit_web_view_get_inspector) web_view_get_inspector;
  decltype(&webkit_settings_set_enable_developer_extras) settings_set_enable_developer_extras;
  decltype(&webkit_web_inspector_show) web_inspector_show;
  decltype(&webkit_navigation_policy_decision_get_navigation_action) navigation_policy_decision_get_navigation_action;
  decltype(&webkit_navigation_action_get_request) navigation_action_get_request;
  decltype(&webkit_uri_request_get_uri) uri_request_get_uri;
  decltype(&webkit_policy_decision_ignore) policy_decision_ignore;
  decltype(&webkit_response_policy_decision_is_mime_type_supported) response_policy_decision_is_mime_type_supported;
  decltype(&webkit_response_policy_decision_get_response) response_policy_decision_get_response;
  decltype(&webkit_uri_response_get_status_code) uri_response_get_status_code;
  decltype(&webkit_uri_response_get_uri) uri_response_get_uri;
  decltype(&webkit_web_view_load_alternate_html) web_view_load_alternate_html;
  decltype(&webkit_download_cancel) download_cancel;

  // The engine, loaded on first use; null (with a warning, once) when the
  // library or one of the functions is missing.
  [[nodiscard]] static const WebKitLibrary* Get();
};

}  // namespace kit::ui
