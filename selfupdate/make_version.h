// The launcher's own version map ("launcher_version_map.txt"), written by
// the "make_version" command in the launcher folder (the current directory).
#pragma once

#include <string>
#include <vector>

namespace zrn {

inline constexpr char kLauncherVersionMapFile[] = "launcher_version_map.txt";
inline constexpr char kDefaultLauncherVersion[] = "1.0.0";

// The files listed in the launcher's map, relative to `launcherFolder`: the
// executable, the skin archive, the four fonts, then everything below "cef".
[[nodiscard]] std::vector<std::string> LauncherMapFiles(const std::string& launcherFolder);

// Writes `launcherFolder`/launcher_version_map.txt with "version" (or "1.0.0"
// when empty) and "list" of every listed file that can be read ("md5",
// "size"). False when the map cannot be written.
bool MakeVersion(const std::string& launcherFolder, const std::string& version);

}  // namespace zrn
