// The start-with-the-session entry "ZRNLauncher" as an XDG autostart file
// that starts the given launcher executable. UI thread.
#pragma once

#include <string>

#include "config/autostart_switch.h"

namespace zrn {

class DesktopAutostart : public AutostartSwitch {
 public:
  // `program`: absolute path of the launcher executable.
  explicit DesktopAutostart(std::string program) : program_(std::move(program)) {}

  [[nodiscard]] int Enable() override;
  void Disable() override;

 private:
  std::string program_;
};

}  // namespace zrn
