// The user's own folders, taken from the environment each time (HOME and the
// XDG base-directory variables) so tests can point them at a temporary home.
// Stateless; any thread.
#pragma once

#include <string>

namespace zrn::platform {

// $HOME, else the password database's home of the current user; empty when
// neither is known.
[[nodiscard]] std::string HomeFolder();

// $XDG_CONFIG_HOME when it is an absolute path, else <home>/.config.
[[nodiscard]] std::string ConfigHomeFolder();

// $XDG_DATA_HOME when it is an absolute path, else <home>/.local/share.
[[nodiscard]] std::string DataHomeFolder();

// $XDG_CACHE_HOME when it is an absolute path, else <home>/.cache.
[[nodiscard]] std::string CacheHomeFolder();

// The variable's value when it is set to an absolute path, else empty
// (relative values are invalid for the XDG variables and ignored).
[[nodiscard]] std::string AbsoluteEnvPath(const char* name);

// True for a name usable as a single file name component: not empty, not
// "." or "..", no "/", no control characters, at most 200 bytes.
[[nodiscard]] bool IsPlainFileName(const std::string& name);

}  // namespace zrn::platform
