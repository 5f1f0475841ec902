// Where the running executable lives (/proc/self/exe). Stateless; any thread.
#pragma once

#include <string>

namespace zrn::platform {

// The executable's absolute path. After the file was replaced or deleted
// while running, the kernel's " (deleted)" mark is dropped, so the path is
// where the executable was started from. False when it cannot be read.
[[nodiscard]] bool ExecutablePath(std::string* path);

// The folder of ExecutablePath, without a trailing "/".
[[nodiscard]] bool ExecutableFolder(std::string* folder);

}  // namespace zrn::platform
