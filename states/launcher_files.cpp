/*
 * Accepts the executable and the skin zip by name, top-level names with the font suffix and any
 * path below the browser folder; a nested font is refused.
 */
#include "states/launcher_files.h"

#include "states/state_names.h"

namespace zrn::states {

bool IsLauncherFile(const std::string& name) {
  if (name == kLauncherExe || name == kResourcesZip) return true;
  if (name.find('/') == std::string::npos) return name.ends_with(kFontSuffix);
  return name.starts_with(std::string(kCefFolder) + "/");
}

}  // namespace zrn::states
