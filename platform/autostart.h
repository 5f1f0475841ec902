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

// Makes `name` start `program` (an absolute path) at login: 0 when an
// enabled entry already starts exactly that program, 1 when the file was
// written (atomically), -1 on failure.
[[nodiscard]] int SetAutostart(const std::string& name, const std::string& program);

// Removes the entry; true when no file is left.
bool RemoveAutostart(const std::string& name);

// Whether an enabled entry exists (not "Hidden=true", not
// "X-GNOME-Autostart-enabled=false"); `program` gets the program it starts.
[[nodiscard]] bool ReadAutostart(const std::string& name, std::string* program = nullptr);

}  // namespace zrn::platform
