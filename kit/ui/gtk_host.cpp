#include "kit/ui/gtk_host.h"

#include <gtk/gtk.h>
#include <stdlib.h>

#include "kit/base/thread_manager.h"
#include "kit/ui/glib_message_loop.h"
#include "kit/ui/gtk_browser_view.h"
#include "kit/ui/gtk_host_window.h"
#include "kit/ui/gtk_tray_icon.h"
#include "kit/ui/headless_tray_icon.h"
#include "kit/ui/startup_trace.h"
#include "kit/ui/webkit_library.h"

namespace kit::ui {
namespace {

// A plain function as a GLib signal handler (lambdas hold commas the G_CALLBACK macro cannot take).
template <class Fn>
GCallback Callback(Fn* fn) {
  return reinterpret_cast<GCallback>(fn);
}

constexpr char kWebKitNoPressureMonitor[] = "WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR";

}  // namespace

GtkHost::~GtkHost() {
  if (browserContext_ != nullptr) g_object_unref(browserContext_);
  if (browserAuthorities_ != nullptr) g_object_unref(browserAuthorities_);
}

bool GtkHost::TryInit(const std::string& applicationId) {
  if (!applicationId.empty()) g_set_prgname(applicationId.c_str());
  // WebKit's memory pressure monitor reads /proc byte by byte every few
  // seconds in this process and its web processes, the bulk of the idle
  // launcher's CPU; a shown activity page has no use for it. Set before any
  // of the engine's threads can read the environment; a user's own value wins.
  setenv(kWebKitNoPressureMonitor, "1", 0);
  StartupTrace::Mark("gtk init");
  const bool ok = gtk_init_check(nullptr, nullptr);
  // Set after the init, which makes the class from the program name with a
  // capital first letter; the desktop entry's StartupWMClass is lower-case.
  if (ok && !applicationId.empty()) gdk_set_program_class(applicationId.c_str());
  StartupTrace::Mark("gtk ready");
  return ok;
}

std::unique_ptr<kit::MessageLoop> GtkHost::CreateMessageLoop() { return std::make_unique<GlibMessageLoop>(); }

std::unique_ptr<HostWindow> GtkHost::CreateHostWindow(Window& window) {
  return std::make_unique<GtkHostWindow>(window);
}

std::unique_ptr<BrowserView> GtkHost::CreateBrowserView(HostWindow& parent) {
  auto* gtkParent = dynamic_cast<GtkHostWindow*>(&parent);
  const WebKitLibrary* webkit = WebKitLibrary::Get();
  if (gtkParent == nullptr || webkit == nullptr) return nullptr;
  return std::make_unique<GtkBrowserView>(*webkit, gtkParent->fixed(), BrowserContext(*webkit), BrowserAuthorities());
}

GTlsDatabase* GtkHost::BrowserAuthorities() {
  if (authoritiesRead_) return browserAuthorities_;
  authoritiesRead_ = true;
  if (browserCaFile_.empty()) return nullptr;
  GError* error = nullptr;
  browserAuthorities_ = g_tls_file_database_new(browserCaFile_.c_str(), &error);
  if (error != nullptr) {
    g_warning("certificate authority file %s not used: %s", browserCaFile_.c_str(), error->message);
    g_error_free(error);
  }
  return browserAuthorities_;
}

namespace {

// The launcher's pages show news; nothing they link to is ever saved on the player's machine.
void RefuseDownloads(const WebKitLibrary& webkit, WebKitWebContext* context) {
  g_signal_connect(context, "download-started",
                   reinterpret_cast<GCallback>(+[](WebKitWebContext*, WebKitDownload* download, gpointer library) {
                     static_cast<const WebKitLibrary*>(library)->download_cancel(download);
                   }),
                   const_cast<WebKitLibrary*>(&webkit));
}

}  // namespace

WebKitWebContext* GtkHost::BrowserContext(const WebKitLibrary& webkit) {
  if (browserContext_ != nullptr) return browserContext_;
  if (browserDataFolder_.empty()) {
    browserContext_ = static_cast<WebKitWebContext*>(g_object_ref(webkit.web_context_get_default()));
    RefuseDownloads(webkit, browserContext_);
    return browserContext_;
  }
  const std::string cache = browserDataFolder_ + "/cache";
  WebKitWebsiteDataManager* data = webkit.website_data_manager_new(
      "base-data-directory", browserDataFolder_.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  browserContext_ = webkit.web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  RefuseDownloads(webkit, browserContext_);
  return browserContext_;
}

namespace {

// Whether the session bus has a tray host (a StatusNotifier watcher).
bool SessionHasTrayHost() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
      nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply != nullptr) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return owned != FALSE;
}

}  // namespace

std::unique_ptr<TrayIcon> GtkHost::CreateTrayIcon(const std::string& id) {
  // The indicator library crashes without a session bus (a bare X session),
  // and intermittently in its fallback when the bus has no tray host; the
  // launcher then simply has no tray icon.
  if (!SessionHasTrayHost()) return std::make_unique<HeadlessTrayIcon>();
  return std::make_unique<GtkTrayIcon>(id);
}

void GtkHost::PickFolder(HostWindow* owner, const std::string& title, FolderCallback done) {
  auto* gtkOwner = dynamic_cast<GtkHostWindow*>(owner);
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      title.c_str(), gtkOwner != nullptr ? GTK_WINDOW(gtkOwner->toplevel()) : nullptr,
      GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  auto* callback = new FolderCallback(std::move(done));
  g_signal_connect(chooser, "response", Callback(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                     std::unique_ptr<FolderCallback> callback(static_cast<FolderCallback*>(data));
                     int result = 0;
                     std::string path;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       if (gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
                         path = chosen;
                         result = 1;
                         g_free(chosen);
                       }
                     }
                     g_object_unref(dialog);
                     // Answer on a turn of its own, never inside the chooser's signal.
                     kit::ThreadManager::PostTask(kit::kThreadUi, [cb = std::move(*callback), result, path] {
                       cb(result, path);
                     });
                   }),
                   callback);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace kit::ui
