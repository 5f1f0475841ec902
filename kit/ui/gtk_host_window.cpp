/*
 * Builds each kit window as a GtkWindow holding a GtkLayout with a drawing area at its origin, and
 * forwards GTK's signals to the kit Window's dispatch calls. Key presses take a fixed path: first
 * the input method (only while an enabled edit field has the focus), then the Ctrl shortcuts, then
 * MapGdkKey, then the key's Unicode character. The window's size is kept in size_ rather than read
 * back from GTK. The alive_ token lets clipboard replies that arrive after destruction be ignored.
 * The input method gets its client window only once the area is realized, and is detached before
 * the toplevel is destroyed.
 */
#include "kit/ui/gtk_host_window.h"

#include <gtk/gtk.h>

#include "kit/ui/gtk_key_map.h"
#include "kit/ui/rich_edit.h"
#include "kit/ui/ui_constants.h"
#include "kit/ui/window.h"

namespace kit::ui {
namespace {

// A plain function as a GLib signal handler (lambdas hold commas the G_CALLBACK macro cannot take).
template <class Fn>
GCallback Callback(Fn* fn) {
  // The cast hides any mismatch from the compiler, so each lambda's parameters must match its
  // signal's exactly.
  return reinterpret_cast<GCallback>(fn);
}

// Truncates toward zero, so 12.7 becomes 12 and -0.5 becomes 0.
Point PointOf(double x, double y) { return {static_cast<int>(x), static_cast<int>(y)}; }

}  // namespace

GtkHostWindow::GtkHostWindow(Window& window)
    : window_(window),
      toplevel_(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
      // A layout, not a GtkFixed: its size is set, never taken from its
      // children, so a web view's preferred size cannot grow the window.
      fixed_(gtk_layout_new(nullptr, nullptr)),
      area_(gtk_drawing_area_new()),
      im_(gtk_im_multicontext_new()) {
  // Not resizable by the user: the size changes only through SetSize.
  gtk_window_set_decorated(GTK_WINDOW(toplevel_), FALSE);
  gtk_window_set_resizable(GTK_WINDOW(toplevel_), FALSE);
  gtk_container_add(GTK_CONTAINER(toplevel_), fixed_);
  // The area sits at 0,0 under any native views later put into the layout, so the kit's
  // coordinates are the layout's.
  gtk_layout_put(GTK_LAYOUT(fixed_), area_, 0, 0);
  gtk_widget_set_can_focus(area_, TRUE);
  // A drawing area gets no pointer events unless it asks; the smooth-scroll mask makes GTK send
  // GDK_SCROLL_SMOOTH events, which the scroll handler also takes.
  gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                   GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  Connect();
  ConnectInputMethod();
}

GtkHostWindow::~GtkHostWindow() {
  // Detaches the input method from the area's GdkWindow before that window goes with the toplevel.
  gtk_im_context_set_client_window(im_, nullptr);
  g_object_unref(im_);
  // Destroying the toplevel destroys the layout and the drawing area it holds.
  gtk_widget_destroy(toplevel_);
}

void GtkHostWindow::ConnectInputMethod() {
  // The method shows its own pre-edit text: the kit draws committed text only.
  gtk_im_context_set_use_preedit(im_, FALSE);
  // WantsText is checked again here because the focus can change between the key press and the
  // commit.
  g_signal_connect(im_, "commit", Callback(+[](GtkIMContext*, gchar* text, gpointer self) {
                     auto* host = static_cast<GtkHostWindow*>(self);
                     if (text != nullptr && host->WantsText()) host->window_.DispatchChar(text);
                   }),
                   this);
  // The input method needs a GdkWindow, and the area has one only once realized.
  g_signal_connect(area_, "realize", Callback(+[](GtkWidget* area, gpointer self) {
                     gtk_im_context_set_client_window(static_cast<GtkHostWindow*>(self)->im_, gtk_widget_get_window(area));
                   }),
                   this);
  // Releases are offered to the input method too; when no field wants text, FilterKey returns
  // false and GTK goes on as usual.
  g_signal_connect(toplevel_, "key-release-event", Callback(+[](GtkWidget*, GdkEventKey* event, gpointer self) -> gboolean {
                     return static_cast<GtkHostWindow*>(self)->FilterKey(event);
                   }),
                   this);
  // Returns FALSE so GTK's own focus handling still runs.
  g_signal_connect(toplevel_, "focus-out-event", Callback(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     gtk_im_context_focus_out(static_cast<GtkHostWindow*>(self)->im_);
                     return FALSE;
                   }),
                   this);
}

bool GtkHostWindow::ControlShortcut(GdkEventKey* event) {
  if ((event->state & GDK_CONTROL_MASK) == 0) return false;
  // Lowered so that Ctrl+Shift+A or Caps Lock still matches.
  const guint key = gdk_keyval_to_lower(event->keyval);
  if (key == GDK_KEY_a) {
    window_.DispatchKeyDown(Key::kSelectAll);
    return true;
  }
  // Ctrl+A is taken in any state; Ctrl+V only with a text field focused; any other Ctrl key
  // returns false and goes on to the key map.
  if (key != GDK_KEY_v || !WantsText()) return false;
  // Pasted text arrives as typed text, which the field filters as it would.
  // The answer may come after this window has gone: it holds a weak token.
  gtk_clipboard_request_text(gtk_widget_get_clipboard(toplevel_, GDK_SELECTION_CLIPBOARD),
                             +[](GtkClipboard*, const gchar* text, gpointer data) {
                               // The token is heap-allocated for each request and freed here on
                               // every return path.
                               std::unique_ptr<std::weak_ptr<GtkHostWindow*>> token(
                                   static_cast<std::weak_ptr<GtkHostWindow*>*>(data));
                               // Locking fails once the window's destructor has released alive_.
                               std::shared_ptr<GtkHostWindow*> alive = token->lock();
                               if (!alive || text == nullptr) return;
                               GtkHostWindow* host = *alive;
                               if (host->WantsText()) host->window_.DispatchChar(text);
                             },
                             new std::weak_ptr<GtkHostWindow*>(alive_));
  // Reports the key as taken at once, though the text comes later.
  return true;
}

bool GtkHostWindow::WantsText() const {
  Control* focus = window_.focus();
  // A null focus makes the cast yield null, so no focus means false; callers of PlaceInputMethod
  // rely on this to have a focused control.
  return dynamic_cast<RichEdit*>(focus) != nullptr && focus->IsEnabledInTree() && window_.IsEnabled();
}

bool GtkHostWindow::FilterKey(GdkEventKey* event) {
  if (!WantsText()) return false;
  PlaceInputMethod();
  return gtk_im_context_filter_keypress(im_, event) != FALSE;
}

// Precondition: a focused control, which FilterKey ensures by checking WantsText first.
void GtkHostWindow::PlaceInputMethod() {
  const Rect field = window_.focus()->pos();
  GdkRectangle area{field.left, field.top, field.width(), field.height()};
  gtk_im_context_set_cursor_location(im_, &area);
}

void GtkHostWindow::Connect() {
  g_signal_connect(area_, "draw", Callback(+[](GtkWidget*, cairo_t* cr, gpointer self) -> gboolean {
                     double x1, y1, x2, y2;
                     // The clip is rounded outward to whole pixels: x1 of 10.4 gives 10 and x2 of
                     // 100.2 gives 101, while an x2 of exactly 100.0 stays 100.
                     cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
                     static_cast<GtkHostWindow*>(self)->window_.Paint(
                         cr, {static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 + 0.999),
                              static_cast<int>(y2 + 0.999)});
                     return TRUE;
                   }),
                   this);
  g_signal_connect(area_, "button-press-event",
                   Callback(+[](GtkWidget*, GdkEventButton* event, gpointer self) -> gboolean {
                     auto* host = static_cast<GtkHostWindow*>(self);
                     // Only a single left press is handled; other buttons, and the double and
                     // triple presses GTK also reports, are swallowed.
                     if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return TRUE;
                     Point p = PointOf(event->x, event->y);
                     // Over a drag region the window manager moves the window from the pointer's
                     // root position, and no mouse-down reaches the kit.
                     if (host->window_.ShouldDragAt(p)) {
                       gtk_window_begin_move_drag(GTK_WINDOW(host->toplevel_), 1, static_cast<gint>(event->x_root),
                                                  static_cast<gint>(event->y_root), event->time);
                       return TRUE;
                     }
                     // Takes the keyboard focus for the area before the kit sees the press.
                     gtk_widget_grab_focus(host->area_);
                     host->window_.DispatchMouseDown(p);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(area_, "button-release-event",
                   Callback(+[](GtkWidget*, GdkEventButton* event, gpointer self) -> gboolean {
                     // As with presses, only the left button reaches the kit.
                     if (event->button == 1) static_cast<GtkHostWindow*>(self)->window_.DispatchMouseUp(PointOf(event->x, event->y));
                     return TRUE;
                   }),
                   this);
  g_signal_connect(area_, "motion-notify-event",
                   Callback(+[](GtkWidget*, GdkEventMotion* event, gpointer self) -> gboolean {
                     static_cast<GtkHostWindow*>(self)->window_.DispatchMouseMove(PointOf(event->x, event->y));
                     return TRUE;
                   }),
                   this);
  g_signal_connect(area_, "leave-notify-event", Callback(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<GtkHostWindow*>(self)->window_.DispatchMouseLeave();
                     return FALSE;
                   }),
                   this);
  // Each event gives a step of one: up is +1 and down -1, a smooth event counts only by the sign
  // of delta_y (-0.3 gives +1), and left or right scrolls give 0 and are not dispatched.
  g_signal_connect(area_, "scroll-event", Callback(+[](GtkWidget*, GdkEventScroll* event, gpointer self) -> gboolean {
                     int delta = 0;
                     if (event->direction == GDK_SCROLL_UP) delta = 1;
                     else if (event->direction == GDK_SCROLL_DOWN) delta = -1;
                     else if (event->direction == GDK_SCROLL_SMOOTH) delta = event->delta_y < 0 ? 1 : event->delta_y > 0 ? -1 : 0;
                     if (delta != 0) static_cast<GtkHostWindow*>(self)->window_.DispatchMouseWheel(PointOf(event->x, event->y), delta);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(toplevel_, "key-press-event", Callback(+[](GtkWidget*, GdkEventKey* event, gpointer self) -> gboolean {
                     auto* host = static_cast<GtkHostWindow*>(self);
                     if (host->FilterKey(event)) return TRUE;
                     if (host->ControlShortcut(event)) return TRUE;
                     Key key = MapGdkKey(event->keyval, event->state);
                     if (key != Key::kNone) {
                       host->window_.DispatchKeyDown(key);
                       return TRUE;
                     }
                     gunichar c = gdk_keyval_to_unicode(event->keyval);
                     // Keys with no character, and Ctrl or Alt combinations the shortcuts did not
                     // take, are left to GTK.
                     if (c == 0 || (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) return FALSE;
                     // Zero-filled because g_unichar_to_utf8 writes at most six bytes and no
                     // terminator.
                     char utf8[8] = {};
                     g_unichar_to_utf8(c, utf8);
                     host->window_.DispatchChar(utf8);
                     return TRUE;
                   }),
                   this);
  // Returns FALSE so GTK's own focus handling still runs.
  g_signal_connect(toplevel_, "focus-in-event", Callback(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     gtk_im_context_focus_in(static_cast<GtkHostWindow*>(self)->im_);
                     static_cast<GtkHostWindow*>(self)->window_.DispatchActivated();
                     return FALSE;
                   }),
                   this);
  g_signal_connect(toplevel_, "delete-event", Callback(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<GtkHostWindow*>(self)->window_.DispatchCloseRequest();
                     return TRUE;  // the kit decides whether and how to close
                   }),
                   this);
  g_signal_connect(toplevel_, "window-state-event",
                   Callback(+[](GtkWidget*, GdkEventWindowState* event, gpointer self) -> gboolean {
                     // IsMinimized reads this flag, so it follows the window manager's state and
                     // not the calls made here.
                     static_cast<GtkHostWindow*>(self)->minimized_ =
                         (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
                     return FALSE;
                   }),
                   this);
}

void GtkHostWindow::SetSize(Size size) {
  // Kept because ScreenRect and WorkArea use it instead of asking GTK for the size.
  size_ = size;
  gtk_widget_set_size_request(area_, size.width, size.height);
  gtk_widget_set_size_request(fixed_, size.width, size.height);
  // Besides its size request, the layout's own area is set, since a layout does not size itself
  // from its children.
  gtk_layout_set_size(GTK_LAYOUT(fixed_), static_cast<guint>(size.width), static_cast<guint>(size.height));
  gtk_window_resize(GTK_WINDOW(toplevel_), size.width, size.height);
}

void GtkHostWindow::Move(Point topLeft) { gtk_window_move(GTK_WINDOW(toplevel_), topLeft.x, topLeft.y); }

Rect GtkHostWindow::ScreenRect() const {
  gint x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(toplevel_), &x, &y);
  // Position comes from GTK, but the size is the one last set, not a measured one.
  return {x, y, x + size_.width, y + size_.height};
}

Rect GtkHostWindow::WorkArea() const {
  GdkDisplay* display = gtk_widget_get_display(toplevel_);
  GdkWindow* gdkWindow = gtk_widget_get_window(toplevel_);
  // The monitor holding the window once it has a GdkWindow, else the primary one, else the first;
  // with none, the window's own size at the origin.
  GdkMonitor* monitor = gdkWindow != nullptr ? gdk_display_get_monitor_at_window(display, gdkWindow)
                                             : gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return {0, 0, size_.width, size_.height};
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return {area.x, area.y, area.x + area.width, area.y + area.height};
}

void GtkHostWindow::SetTitle(const std::string& title) { gtk_window_set_title(GTK_WINDOW(toplevel_), title.c_str()); }

void GtkHostWindow::SetRole(const std::string& role) { gtk_window_set_role(GTK_WINDOW(toplevel_), role.c_str()); }

// Shown as a tooltip that never takes the focus and stays off the taskbar and pager; Show never
// presents it.
void GtkHostWindow::MakeHoverPopup() {
  hoverPopup_ = true;
  GtkWindow* window = GTK_WINDOW(toplevel_);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_TOOLTIP);
  gtk_window_set_accept_focus(window, FALSE);
  gtk_window_set_focus_on_map(window, FALSE);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_skip_pager_hint(window, TRUE);
}

void GtkHostWindow::SetIconPng(const std::string& pngBytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return;
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(pngBytes.data()), pngBytes.size(), nullptr);
  // The loader is closed even after a failed write; any failure leaves the icon unchanged.
  ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
  if (GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr) {
    gtk_window_set_icon(GTK_WINDOW(toplevel_), pixbuf);
  }
  g_object_unref(loader);
}

void GtkHostWindow::SetToolTip(const std::string& text) {
  // An unchanged text is skipped; an empty one removes the tooltip.
  if (text == toolTip_) return;
  toolTip_ = text;
  gtk_widget_set_tooltip_text(area_, text.empty() ? nullptr : text.c_str());
}

void GtkHostWindow::SetTransientFor(HostWindow* owner) {
  auto* gtkOwner = dynamic_cast<GtkHostWindow*>(owner);
  // A null or non-GTK owner clears the transient parent.
  gtk_window_set_transient_for(GTK_WINDOW(toplevel_), gtkOwner != nullptr ? GTK_WINDOW(gtkOwner->toplevel_) : nullptr);
}

void GtkHostWindow::Show(bool activate) {
  gtk_widget_show(area_);
  gtk_widget_show(fixed_);
  // Presenting raises and activates the window; a hover popup, or a call without activate, is only
  // shown.
  if (activate && !hoverPopup_) {
    gtk_window_present(GTK_WINDOW(toplevel_));
    gtk_widget_grab_focus(area_);
  } else {
    gtk_widget_show(toplevel_);
  }
}

void GtkHostWindow::Hide() { gtk_widget_hide(toplevel_); }
void GtkHostWindow::Minimize() { gtk_window_iconify(GTK_WINDOW(toplevel_)); }

void GtkHostWindow::Restore() {
  // Deiconifies and then presents, so the window is also raised and activated.
  gtk_window_deiconify(GTK_WINDOW(toplevel_));
  gtk_window_present(GTK_WINDOW(toplevel_));
}

void GtkHostWindow::Raise() { gtk_window_present(GTK_WINDOW(toplevel_)); }
bool GtkHostWindow::IsVisible() const { return gtk_widget_get_visible(toplevel_); }

void GtkHostWindow::SetEnabled(bool enabled) {
  enabled_ = enabled;
  // An insensitive layout takes no input for the area or for native views inside it.
  gtk_widget_set_sensitive(fixed_, enabled);
}

// A round trip, not only a flush: the server has drawn the frame when it answers.
void GtkHostWindow::Flush() { gdk_display_sync(gtk_widget_get_display(toplevel_)); }

void GtkHostWindow::Invalidate(const Rect& rect) {
  // The kit's rect becomes GTK's origin, width and height.
  gtk_widget_queue_draw_area(area_, rect.left, rect.top, rect.width(), rect.height());
}

}  // namespace kit::ui
