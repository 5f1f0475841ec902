// The main window as other processes see it: registered in the window
// registry with class "Launcher" and the property "_ZRN_LAUNCHER_" holding
// its own handle, so a second launcher, the game and zrn-winmsg can find it
// and send it messages. Messages are handed to the UI thread. Owned by the
// UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/window.h"
#include "platform/window_receiver.h"

namespace zrn {

class MainWindowEndpoint {
 public:
  // Runs on the UI thread for each message; the result answers a send.
  using Handler = std::function<int64_t(uint32_t message, int64_t wparam, int64_t lparam)>;

  explicit MainWindowEndpoint(Handler handler);
  ~MainWindowEndpoint();

  // Registers the window; false when the registry cannot be used.
  bool Open();
  [[nodiscard]] int64_t handle() const { return window_.handle(); }
  void SetVisible(bool visible);

 private:
  int64_t Deliver(uint32_t message, int64_t wparam, int64_t lparam);

  Handler handler_;
  platform::Window window_;
  std::unique_ptr<platform::WindowReceiver> receiver_;
};

}  // namespace zrn
