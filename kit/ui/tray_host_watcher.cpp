/*
 * Tracks whether a status-notifier host is registered by watching the watcher's name on the
 * session bus. When the name appears, it subscribes to the watcher's signals and asks for
 * IsStatusNotifierHostRegistered. When the name vanishes, it cancels any pending call,
 * unsubscribes and reports absence. pending_ holds the cancellable of the latest call. SetPresent
 * calls changed_ only when the answer flips.
 */
#include "kit/ui/tray_host_watcher.h"

#include <gio/gio.h>

namespace kit::ui {
namespace {

constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kWatcherInterface[] = "org.kde.StatusNotifierWatcher";
constexpr char kHostProperty[] = "IsStatusNotifierHostRegistered";
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";

}  // namespace

TrayHostWatcher::TrayHostWatcher(ChangedHandler changed) : changed_(std::move(changed)) {
  nameWatch_ = g_bus_watch_name(
      G_BUS_TYPE_SESSION, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      +[](GDBusConnection* connection, const gchar*, const gchar*, gpointer self) {
        static_cast<TrayHostWatcher*>(self)->OnWatcherAppeared(connection);
      },
      +[](GDBusConnection*, const gchar*, gpointer self) { static_cast<TrayHostWatcher*>(self)->OnWatcherVanished(); },
      this, nullptr);
}

TrayHostWatcher::~TrayHostWatcher() {
  // Clearing the handler first keeps the vanish below from reporting absence to the owner during
  // destruction.
  changed_ = nullptr;
  OnWatcherVanished();
  g_bus_unwatch_name(nameWatch_);
}

void TrayHostWatcher::OnWatcherAppeared(GDBusConnection* connection) {
  // Drops any earlier connection and subscription, and reports absence if a host was present,
  // before taking the new connection.
  OnWatcherVanished();
  connection_ = G_DBUS_CONNECTION(g_object_ref(connection));
  // Watchers announce a host by their own signals, some also by a property
  // change: either makes us read the property again.
  signalSubscription_ = g_dbus_connection_signal_subscribe(
      connection_, kWatcherName, nullptr, nullptr, kWatcherPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      +[](GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* signal, GVariant*,
          gpointer self) {
        const bool watcherSignal = g_strcmp0(interface, kWatcherInterface) == 0;
        const bool propertySignal =
            g_strcmp0(interface, kPropertiesInterface) == 0 && g_strcmp0(signal, "PropertiesChanged") == 0;
        if (watcherSignal || propertySignal) static_cast<TrayHostWatcher*>(self)->Query();
      },
      this, nullptr);
  // Asks once at once, since no signal may come if a host is already registered.
  Query();
}

void TrayHostWatcher::OnWatcherVanished() {
  if (pending_ != nullptr) {
    g_cancellable_cancel(pending_);
    g_object_unref(pending_);
    pending_ = nullptr;
  }
  if (connection_ != nullptr) {
    g_dbus_connection_signal_unsubscribe(connection_, signalSubscription_);
    signalSubscription_ = 0;
    g_object_unref(connection_);
    connection_ = nullptr;
  }
  SetPresent(false);
}

void TrayHostWatcher::Query() {
  // With no watcher connection there is no one to ask.
  if (connection_ == nullptr) return;
  // A newer question makes an older answer stale.
  if (pending_ != nullptr) {
    g_cancellable_cancel(pending_);
    g_object_unref(pending_);
  }
  pending_ = g_cancellable_new();
  g_dbus_connection_call(
      connection_, kWatcherName, kWatcherPath, kPropertiesInterface, "Get",
      g_variant_new("(ss)", kWatcherInterface, kHostProperty), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1,
      pending_,
      +[](GObject* source, GAsyncResult* result, gpointer self) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply == nullptr) {
          // Cancelled: the watcher object may be gone, touch nothing.
          const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
          g_error_free(error);
          // Other errors count as no host registered.
          if (!cancelled) static_cast<TrayHostWatcher*>(self)->SetPresent(false);
          return;
        }
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        // A reply that is not a boolean also counts as no host registered.
        const bool registered = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(reply);
        static_cast<TrayHostWatcher*>(self)->SetPresent(registered);
      },
      this);
}

void TrayHostWatcher::SetPresent(bool present) {
  // Repeated answers are swallowed, so the handler sees only changes.
  if (present == present_) return;
  present_ = present;
  if (changed_) changed_(present);
}

}  // namespace kit::ui
