// A private D-Bus session bus, as a desktop session has one (the tray
// indicator and the tray-host watcher talk over it); this process and the
// processes it starts afterwards use its address. Test thread only.
#pragma once

#include <sys/types.h>

#include <string>

namespace zrn::test {

class SessionBus {
 public:
  SessionBus() = default;
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // Starts dbus-daemon with its socket in `folder`; false with the reason.
  [[nodiscard]] bool Start(const std::string& folder, std::string* error);

 private:
  pid_t pid_ = -1;
};

}  // namespace zrn::test
