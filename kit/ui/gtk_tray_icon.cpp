/*
 * Wraps an Ayatana AppIndicator as the kit's tray icon. The constructor creates the indicator,
 * installs an empty menu and marks it active, while the host watcher forwards tray-host presence
 * to the availability handler. SetMenu builds a new GtkMenu on each call and tags every item with
 * its command number, so one shared activate handler can report the chosen command. The icon is
 * set as a theme path plus a base name rather than as a file. The destructor sets the indicator
 * passive before dropping the references it holds on the indicator and the current menu.
 */
#include "kit/ui/gtk_tray_icon.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

namespace kit::ui {
namespace {

// A plain function as a GLib signal handler (lambdas hold commas the G_CALLBACK macro cannot take).
template <class Fn>
GCallback Callback(Fn* fn) {
  // GLib calls the pointer back with the signal's own argument list, so `fn` must take exactly the
  // parameters of the signal it is connected to.
  return reinterpret_cast<GCallback>(fn);
}

// Object-data key under which each menu item keeps its command number, read back by the activate
// handler.
constexpr char kCommandKey[] = "zrn-command";

}  // namespace

GtkTrayIcon::GtkTrayIcon(const std::string& id)
    : indicator_(app_indicator_new(id.c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS)),
      hostWatcher_([this](bool present) {
        if (onAvailability_) onAvailability_(present);
      }) {
  // Installing an empty menu here gives the indicator a menu before the caller's first SetMenu,
  // and leaves menu_ set from then on.
  SetMenu({});
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
}

GtkTrayIcon::~GtkTrayIcon() {
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
  g_object_unref(indicator_);
  if (menu_ != nullptr) g_object_unref(menu_);
}

void GtkTrayIcon::SetIconFile(const std::string& pngPath) {
  gchar* folder = g_path_get_dirname(pngPath.c_str());
  gchar* base = g_path_get_basename(pngPath.c_str());
  std::string name = base;
  // Only the extension after the last dot is cut from the base name: "/a/b/tray.png" gives folder
  // "/a/b" and name "tray", and "x.tar.png" gives "x.tar".
  if (size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  app_indicator_set_icon_theme_path(indicator_, folder);
  app_indicator_set_icon_full(indicator_, name.c_str(), name.c_str());
  g_free(folder);
  g_free(base);
}

void GtkTrayIcon::SetToolTip(const std::string& text) { app_indicator_set_title(indicator_, text.c_str()); }

void GtkTrayIcon::SetMenu(const std::vector<TrayMenuItem>& items) {
  GtkWidget* menu = gtk_menu_new();
  // Sinking the floating reference makes menu_ a real owned reference, which the next SetMenu or
  // the destructor releases.
  g_object_ref_sink(menu);
  GtkWidget* first = nullptr;
  for (const TrayMenuItem& item : items) {
    GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
    // The command rides in the pointer itself; GPOINTER_TO_UINT in the handler gets the same
    // number back.
    g_object_set_data(G_OBJECT(entry), kCommandKey, GUINT_TO_POINTER(item.command));
    // The unary + turns the captureless lambda into a plain function pointer. `this` is passed as
    // user data, and the command is read from whichever item fired.
    g_signal_connect(entry, "activate", Callback(+[](GtkMenuItem* widget, gpointer self) {
                       auto* me = static_cast<GtkTrayIcon*>(self);
                       if (me->onCommand_) {
                         me->onCommand_(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(widget), kCommandKey)));
                       }
                     }),
                     this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    if (first == nullptr) first = entry;
  }
  gtk_widget_show_all(menu);
  app_indicator_set_menu(indicator_, GTK_MENU(menu));
  // Secondary activation of the icon goes to the first item; with an empty list the target is
  // null.
  app_indicator_set_secondary_activate_target(indicator_, first);
  // Only our reference goes: the indicator's menu server may still hold the
  // old menu in a pending update, and destroying it under that crashed.
  if (menu_ != nullptr) g_object_unref(menu_);
  menu_ = menu;
}

}  // namespace kit::ui
