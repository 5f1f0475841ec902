// Full paths of the records in a save folder. Stateless; any thread.
#pragma once

#include <string>

#include "config/config_names.h"

namespace zrn {

[[nodiscard]] inline std::string FileInFolder(const std::string& folder, const char* name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

[[nodiscard]] inline std::string UserSettingsPath(const std::string& saveFolder) {
  return FileInFolder(saveFolder, kUserSettingsFile);
}

[[nodiscard]] inline std::string InstallRecordPath(const std::string& saveFolder) {
  return FileInFolder(saveFolder, kInstallRecordFile);
}

[[nodiscard]] inline std::string GateSettingsPath(const std::string& saveFolder) {
  return FileInFolder(saveFolder, kGateSettingsFile);
}

}  // namespace zrn
