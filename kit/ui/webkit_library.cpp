/*
 * Opens the browser engine's shared library at run time and fills a WebKitLibrary table with its
 * functions. Get keeps one function-local static table and a static flag set by a single Load
 * call, so the open and the lookups happen on the first call only. Every later call returns the
 * same table, or null when any step failed. Load opens the library, marks the startup trace, then
 * resolves each entry point by name into the typed field of the same name.
 */
#include "kit/ui/webkit_library.h"

#include <dlfcn.h>

#include "kit/ui/startup_trace.h"

namespace kit::ui {
namespace {

constexpr char kWebKitSoname[] = "libwebkit2gtk-4.1.so.0";

// Looks up `name` and stores it cast to the slot's own function-pointer type; a missing symbol
// leaves that slot null, logs a warning naming it, and returns false.
template <class Fn>
bool Resolve(void* library, const char* name, Fn* slot) {
  *slot = reinterpret_cast<Fn>(dlsym(library, name));
  if (*slot == nullptr) g_warning("browser engine %s lacks %s", kWebKitSoname, name);
  return *slot != nullptr;
}

bool Load(WebKitLibrary* lib) {
  // RTLD_NOW binds all of the library's undefined symbols during the open, so an incomplete engine
  // fails here rather than at a later call; RTLD_LOCAL keeps its symbols out of the global lookup
  // scope.
  void* library = dlopen(kWebKitSoname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    g_warning("browser engine not loaded: %s", dlerror());
    return false;
  }
  StartupTrace::Mark("browser engine loaded");
  // Every function is looked up, so one missing is reported with the rest.
  bool ok = true;
  ok &= Resolve(library, "webkit_web_context_get_default", &lib->web_context_get_default);
  ok &= Resolve(library, "webkit_web_context_new_with_website_data_manager",
                &lib->web_context_new_with_website_data_manager);
  ok &= Resolve(library, "webkit_web_context_allow_tls_certificate_for_host",
                &lib->web_context_allow_tls_certificate_for_host);
  ok &= Resolve(library, "webkit_website_data_manager_new", &lib->website_data_manager_new);
  ok &= Resolve(library, "webkit_web_view_new_with_context", &lib->web_view_new_with_context);
  ok &= Resolve(library, "webkit_web_view_load_uri", &lib->web_view_load_uri);
  ok &= Resolve(library, "webkit_web_view_get_uri", &lib->web_view_get_uri);
  ok &= Resolve(library, "webkit_web_view_get_context", &lib->web_view_get_context);
  ok &= Resolve(library, "webkit_web_view_get_settings", &lib->web_view_get_settings);
  ok &= Resolve(library, "webkit_web_view_get_inspector", &lib->web_view_get_inspector);
  ok &= Resolve(library, "webkit_settings_set_enable_developer_extras", &lib->settings_set_enable_developer_extras);
  ok &= Resolve(library, "webkit_web_inspector_show", &lib->web_inspector_show);
  ok &= Resolve(library, "webkit_navigation_policy_decision_get_navigation_action",
                &lib->navigation_policy_decision_get_navigation_action);
  ok &= Resolve(library, "webkit_navigation_action_get_request", &lib->navigation_action_get_request);
  ok &= Resolve(library, "webkit_uri_request_get_uri", &lib->uri_request_get_uri);
  ok &= Resolve(library, "webkit_policy_decision_ignore", &lib->policy_decision_ignore);
  ok &= Resolve(library, "webkit_response_policy_decision_is_mime_type_supported",
                &lib->response_policy_decision_is_mime_type_supported);
  ok &= Resolve(library, "webkit_response_policy_decision_get_response", &lib->response_policy_decision_get_response);
  ok &= Resolve(library, "webkit_uri_response_get_status_code", &lib->uri_response_get_status_code);
  ok &= Resolve(library, "webkit_uri_response_get_uri", &lib->uri_response_get_uri);
  ok &= Resolve(library, "webkit_web_view_load_alternate_html", &lib->web_view_load_alternate_html);
  ok &= Resolve(library, "webkit_download_cancel", &lib->download_cancel);
  return ok;
}

}  // namespace

const WebKitLibrary* WebKitLibrary::Get() {
  // Static initialisation runs Load exactly once; a failed load is not retried, and later calls
  // get null without another open or warning.
  static WebKitLibrary library{};
  static const bool loaded = Load(&library);
  return loaded ? &library : nullptr;
}

}  // namespace kit::ui
