// The names this layer puts on disk and reads from the environment, in one place.
#pragma once

namespace zrn::platform::names {

// Environment.
inline constexpr char kRuntimeDirVariable[] = "ZRN_RUNTIME_DIR";
inline constexpr char kXdgRuntimeDirVariable[] = "XDG_RUNTIME_DIR";
inline constexpr char kSystemRootVariable[] = "ZRN_SYSTEM_ROOT";  // prefix of the system files read

// Runtime folder: "$XDG_RUNTIME_DIR/zerathyn" or "/tmp/zerathyn-<uid>".
inline constexpr char kRuntimeFolderName[] = "zerathyn";
// Below the user's cache folder when no runtime folder is given: never a
// shared, world-writable place another user could take first.
inline constexpr char kFallbackRuntimeFolder[] = "zerathyn/runtime";

// Files in the runtime folder.
inline constexpr char kLockSuffix[] = ".lock";
inline constexpr char kWindowDescriptorSuffix[] = ".window";
inline constexpr char kWindowSocketSuffix[] = ".sock";
inline constexpr char kWindowDescriptorHeader[] = "zrn-window 1";

}  // namespace zrn::platform::names
