// Whether the desktop has a tray: a StatusNotifier watcher on the session
// bus ("org.kde.StatusNotifierWatcher") that reports a registered host.
// Follows the watcher appearing, vanishing and its host coming and going;
// `changed` runs on the GLib main context of the thread that made the
// watcher whenever the answer flips. Until the bus has answered there is no
// tray. UI thread.
#pragma once

#include <functional>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GCancellable GCancellable;

namespace kit::ui {

class TrayHostWatcher {
 public:
  using ChangedHandler = std::function<void(bool present)>;

  explicit TrayHostWatcher(ChangedHandler changed);
  ~TrayHostWatcher();
  TrayHostWatcher(const TrayHostWatcher&) = delete;
  TrayHostWatcher& operator=(const TrayHostWatcher&) = delete;

  [[nodiscard]] bool present() const { return present_; }

 private:
  void OnWatcherAppeared(GDBusConnection* connection);
  void OnWatcherVanished();
  // Asks the watcher for its host property again.
  void Query();
  void SetPresent(bool present);

  ChangedHandler changed_;
  unsigned nameWatch_ = 0;
  unsigned signalSubscription_ = 0;
  GDBusConnection* connection_ = nullptr;
  GCancellable* pending_ = nullptr;
  bool present_ = false;
};

}  // namespace kit::ui
