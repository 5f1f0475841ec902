// The small text file that describes one registered window in the runtime
// folder ("<16 hex digits of the handle>.window" beside its ".sock"): class,
// owner pid, registration time and properties. Stateless; any thread.
//
//   zrn-window 1
//   pid 4242
//   since 1712345678901234567
//   class UnityWndClass
//   property 81985529216486895 _ZRN_LAUNCHER_
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace zrn::platform {

struct WindowInfo {
  int64_t handle = 0;
  std::string class_name;
  pid_t pid = 0;
  int64_t since_ns = 0;  // registration time (realtime clock), newest windows are found first
  std::map<std::string, int64_t> properties;
};

// Class and property names: 1 to 256 bytes without control characters.
[[nodiscard]] bool IsValidWindowName(const std::string& name);

[[nodiscard]] std::string FormatWindowDescriptor(const WindowInfo& info);
// The descriptor in `text`, with `handle` (taken from the file name), or
// nothing when the text is not a valid descriptor.
[[nodiscard]] std::optional<WindowInfo> ParseWindowDescriptor(int64_t handle, const std::string& text);

// "<folder>/<16 lower-case hex digits>" + ".window" / ".sock".
[[nodiscard]] std::string WindowDescriptorPath(const std::string& folder, int64_t handle);
[[nodiscard]] std::string WindowSocketPath(const std::string& folder, int64_t handle);
// The handle a descriptor file is named after, or 0 for other names.
[[nodiscard]] int64_t HandleOfDescriptorName(const std::string& file_name);

}  // namespace zrn::platform
