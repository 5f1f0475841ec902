// The per-user runtime folder that holds named locks and the window registry:
// $ZRN_RUNTIME_DIR, else $XDG_RUNTIME_DIR/zerathyn, else zerathyn/runtime in
// the user's cache folder.
// Computed from the environment at each call (tests change it). Any thread.
#pragma once

#include <string>

namespace zrn::platform {

// The folder the environment names, without touching the disk; empty when
// not even a home folder is known.
[[nodiscard]] std::string RuntimeDirPath();

// Makes sure the runtime folder exists as a real directory (not a link) owned
// by the current user with mode 0700, creating it (and missing parents) when
// needed and narrowing its mode when it is wider. A folder owned by someone
// else is refused: another user could then see or fake our locks and windows.
// On success `path` is the folder; on failure `error` says why.
[[nodiscard]] bool EnsureRuntimeDir(std::string* path, std::string* error = nullptr);

}  // namespace zrn::platform
