// The local install record, kept in "Log.json" of the save folder: whether
// this launcher has yet installed and verified the game, plus four carried
// fields that are written back unchanged. Owned by the UI thread.
#pragma once

#include <cstdint>
#include <string>

namespace zrn {

struct InstallRecord {
  bool firstInstall = true;
  uint64_t downloadSize = 0;
  uint64_t downloadSpeed = 0;
  uint64_t downloadTime = 0;
  std::string downloadVersion;

  // Reads the record file like UserSettings::Load: false when unreadable, not
  // JSON or not an object; members of another type are ignored.
  [[nodiscard]] bool Load(const std::string& file);

  // Writes the five members, replacing the file atomically.
  bool Save(const std::string& file) const;

  bool operator==(const InstallRecord&) const = default;
};

}  // namespace zrn
