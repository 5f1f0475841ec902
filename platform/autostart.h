// Starting a program when the user logs in: the XDG autostart file
// "$XDG_CONFIG_HOME/autostart/<name>.desktop" (default ~/.config) whose Exec
// runs the program. Stands in for a "Run" registry value and is read and
// compared like one. Stateless; any thread.
#pragma once

#include <string>

namespace zrn::platform {

// "<config home>/autostart/<name>.desktop"; empty for a name that is not a
// plain file name or when no home is known.
[[nodiscard]] std::string AutostartFilePath(const std::string& name);

// How the entry presents the program: its name, its themed icon and the
// WM_CLASS its windows carry (so a dock shows the running program as this
// entry). Empty fields are left out.
struct AutostartLook {
  std::string displayName;
  std::string icon;
  std::string startupWmClass;
};

// Makes `name` start `program` (an absolute path) at login: 0 when an
// enabled entry already starts exactly that program with that look, 1 when
// the file was written (atomically), -1 on failure.
[[nodiscard]] int SetAutostart(const std::string& name, const std::string& program, const AutostartLook& look = {});

// Removes the entry; true when no file is left.
bool RemoveAutostart(const std::string& name);

// Whether an enabled entry exists (not "Hidden=true", not
// "X-GNOME-Autostart-enabled=false"); `program` gets the program it starts.
[[nodiscard]] bool ReadAutostart(const std::string& name, std::string* program = nullptr);

}  // namespace zrn::platform
