// The parts of the freedesktop.org desktop entry format the autostart file
// needs: escaping a program path into an Exec value and reading it back, and
// the keys of the "[Desktop Entry]" group. Stateless; any thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zrn::platform {

// The Exec value that starts `program` with no arguments: the path in double
// quotes with `"`, "`", "$" and "\" escaped, "%" doubled, then escaped as a
// string value (each "\" doubled). Nothing for a path with control
// characters, which an Exec line cannot carry.
[[nodiscard]] std::optional<std::string> QuoteExecProgram(const std::string& program);

// The argument vector of an Exec value (quoted and plain arguments, "%%"
// turned into "%"); nothing when the quoting is broken.
[[nodiscard]] std::optional<std::vector<std::string>> SplitExecValue(const std::string& value);

// The keys of the "[Desktop Entry]" group, values with string escapes
// (\s \n \t \r \\) undone. Localised keys ("Name[de]") are kept as written.
[[nodiscard]] std::map<std::string, std::string> ReadDesktopEntryGroup(const std::string& text);

}  // namespace zrn::platform
