// The launcher's working folders, relative to its own folder (which is the
// current directory from the first moment of the process).
#pragma once

#include <string>

namespace zrn {

inline constexpr char kBaseFolder[] = ".";
inline constexpr char kSaveFolder[] = "save";
inline constexpr char kUpdateFolder[] = "update";
inline constexpr char kPreDownloadFolder[] = "update/predownload";
inline constexpr char kExceptionFolder[] = "exception";
inline constexpr char kDefaultGameFolderName[] = "Zerathyn Game";

// The launcher's own folder followed by "Zerathyn Game"; "./Zerathyn Game"
// when the executable's folder cannot be determined. Cached.
[[nodiscard]] const std::string& DefaultGameFolder();

// The same rule for a given launcher folder (empty: unknown).
[[nodiscard]] std::string DefaultGameFolderFor(const std::string& launcherFolder);

}  // namespace zrn
