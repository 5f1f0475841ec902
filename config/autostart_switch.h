// What the settings need from the desktop's "start with the session" entry
// ("ZRNLauncher"). The platform layer implements it; tests use a fake.
// Called on the UI thread.
#pragma once

namespace zrn {

class AutostartSwitch {
 public:
  virtual ~AutostartSwitch() = default;

  // Makes the entry start the running launcher: 1 written, 0 it already did,
  // -1 failure.
  [[nodiscard]] virtual int Enable() = 0;

  // Removes the entry; failures are ignored.
  virtual void Disable() = 0;
};

}  // namespace zrn
