// Full paths of the records in a save folder. Stateless; any thread.
#pragma once

#include <string>

#include "config/config_names.h"
#include "files/path_util.h"

namespace zrn {

[[nodiscard]] inline std::string UserSettingsPath(const std::string& saveFolder) {
  return JoinPath(saveFolder, kUserSettingsFile);
}

[[nodiscard]] inline std::string InstallRecordPath(const std::string& saveFolder) {
  return JoinPath(saveFolder, kInstallRecordFile);
}

[[nodiscard]] inline std::string GateSettingsPath(const std::string& saveFolder) {
  return JoinPath(saveFolder, kGateSettingsFile);
}

}  // namespace zrn
