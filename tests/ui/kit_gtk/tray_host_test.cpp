// The tray icon on the GTK host follows the tray host of a private session
// bus: a fake StatusNotifier watcher appears without a host, gains one,
// vanishes and comes back with one; the icon's availability and its handler
// follow each step.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "kit/ui/gtk_host.h"
#include "kit/ui/gtk_tray_icon.h"
#include "tests/support/session_bus.h"
#include "tests/support/temp_folder.h"

namespace kit::ui {
namespace {

using namespace std::chrono_literals;

// Introspection data for the fake watcher; only its first interface is registered, so the icon
// sees just the methods, properties and signals listed here.
constexpr char kWatcherXml[] = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>)";

// A StatusNotifier watcher on its own connection to the bus, as a desktop's
// panel runs one.
class FakeWatcher {
 public:
  // Opens a separate connection to the private bus named by DBUS_SESSION_BUS_ADDRESS, so the
  // watcher is a different peer from the icon; the message-bus flag gives it a unique name, which
  // it needs to own a well-known name.
  FakeWatcher() {
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        std::getenv("DBUS_SESSION_BUS_ADDRESS"),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    // A failed connection is recorded as a test failure, but construction goes on with a null
    // connection.
    EXPECT_NE(connection_, nullptr) << (error != nullptr ? error->message : "");
    if (error != nullptr) g_error_free(error);
    info_ = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
  }
  ~FakeWatcher() {
    // Releases the name and object before the connection they belong to is dropped.
    Vanish();
    g_dbus_node_info_unref(info_);
    if (connection_ != nullptr) g_object_unref(connection_);
  }

  void Appear() {
    // Static because GDBus keeps the vtable pointer after registration. Every method call gets an
    // empty reply, and `this` arrives as user data for the property getter.
    static const GDBusInterfaceVTable vtable = {
        +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
            GDBusMethodInvocation* invocation, gpointer) { g_dbus_method_invocation_return_value(invocation, nullptr); },
        +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError**,
            gpointer self) -> GVariant* {
          if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0) {
            auto* me = static_cast<FakeWatcher*>(self);
            // Counts only reads of the host property, so the test can tell the icon actually
            // asked.
            ++me->queries_;
            return g_variant_new_boolean(me->hostRegistered_);
          }
          if (g_strcmp0(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
          // Any other property, in practice RegisteredStatusNotifierItems, reads as an empty
          // string list.
          return g_variant_new_strv(nullptr, 0);
        },
        nullptr,
        {}};
    // The object is registered before the name is owned, so a peer that sees the name appear finds
    // the path already answering.
    object_ = g_dbus_connection_register_object(connection_, "/StatusNotifierWatcher", info_->interfaces[0], &vtable,
                                                this, nullptr, nullptr);
    name_ = g_bus_own_name_on_connection(connection_, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                                         nullptr, nullptr, nullptr, nullptr);
  }

  void Vanish() {
    // Dropping the name is what the icon sees as the watcher leaving; no host signal is sent.
    if (name_ != 0) g_bus_unown_name(name_);
    if (object_ != 0) g_dbus_connection_unregister_object(connection_, object_);
    // Zeroing both ids makes a second Vanish, such as the one in the destructor, a no-op, and lets
    // Appear run again.
    name_ = object_ = 0;
  }

  // How often the host property was read.
  [[nodiscard]] int queries() const { return queries_; }

  // A host registers (true) or leaves; announced by the watcher's signal.
  void SetHostRegistered(bool registered) {
    // Set before the signal, so a property read prompted by the signal already gets the new value.
    hostRegistered_ = registered;
    g_dbus_connection_emit_signal(connection_, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                  registered ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered",
                                  nullptr, nullptr);
  }

 private:
  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* info_ = nullptr;
  unsigned object_ = 0;
  unsigned name_ = 0;
  bool hostRegistered_ = false;
  int queries_ = 0;
};

// Runs the default main context until `done` holds or the limit passes.
template <typename Condition>
bool PumpUntil(Condition done, std::chrono::milliseconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // The condition is tested before the deadline, so a condition met on the last pass still
    // counts as success.
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    // Runs one non-blocking iteration and then sleeps 2 ms; with the default 10 s limit that is
    // about 5000 passes.
    if (!done()) g_usleep(2000);
  }
  return true;
}

TEST(TrayHostTest, IconFollowsTheWatcherAndItsHostAppearingAndVanishing) {
  zrn::test::TempFolder folder;
  zrn::test::SessionBus bus;
  std::string why;
  ASSERT_TRUE(bus.Start(folder.path(), &why)) << why;
  // Set before GTK starts, so no accessibility bus is looked for.
  setenv("NO_AT_BRIDGE", "1", 1);
  if (!GtkHost::TryInit()) GTEST_SKIP() << "no display";

  FakeWatcher watcher;
  GtkTrayIcon icon("zrn-tray-host-test");
  std::vector<bool> heard;
  // The handler is attached before the watcher appears, so every availability change is recorded.
  icon.SetAvailabilityHandler([&heard](bool available) { heard.push_back(available); });
  EXPECT_FALSE(icon.available()) << "no watcher on the bus: no tray";

  watcher.Appear();
  // The watcher answers, but without a host: still no tray.
  ASSERT_TRUE(PumpUntil([&] { return watcher.queries() >= 1; })) << "the host property was never read";
  // With a host reported as absent, availability must stay false for the full 300 ms.
  EXPECT_FALSE(PumpUntil([&] { return icon.available(); }, 300ms));

  watcher.SetHostRegistered(true);
  ASSERT_TRUE(PumpUntil([&] { return icon.available(); })) << "the host's registration was not seen";

  watcher.Vanish();
  ASSERT_TRUE(PumpUntil([&] { return !icon.available(); })) << "the watcher's leaving was not seen";

  // hostRegistered_ is still true, so the returning watcher already reports a host without any
  // signal.
  watcher.Appear();
  ASSERT_TRUE(PumpUntil([&] { return icon.available(); })) << "a watcher that comes back with a host was not seen";

  watcher.SetHostRegistered(false);
  ASSERT_TRUE(PumpUntil([&] { return !icon.available(); })) << "the host's leaving was not seen";
  // Exactly one report per change, with no repeats, across the four transitions.
  EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
}  // namespace kit::ui
