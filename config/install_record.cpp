/*
 * Stores the install record as a JSON object. Load overlays only the members present with the
 * right type onto the current values. Save always writes all five members.
 */
#include "config/install_record.h"

#include "config/json_file.h"

namespace zrn {

bool InstallRecord::Load(const std::string& file) {
  Json::Value root;
  // On failure every field keeps its value.
  if (!ReadJsonObjectFile(file, &root)) return false;
  ReadJsonBool(root, "firstInstall", &firstInstall);
  ReadJsonUInt64(root, "downloadSize", &downloadSize);
  ReadJsonUInt64(root, "downloadSpeed", &downloadSpeed);
  ReadJsonUInt64(root, "downloadTime", &downloadTime);
  ReadJsonString(root, "downloadVersion", &downloadVersion);
  return true;
}

bool InstallRecord::Save(const std::string& file) const {
  Json::Value root(Json::objectValue);
  root["firstInstall"] = firstInstall;
  // The explicit cast keeps the value unsigned 64-bit in the written JSON.
  root["downloadSize"] = Json::UInt64(downloadSize);
  root["downloadSpeed"] = Json::UInt64(downloadSpeed);
  root["downloadTime"] = Json::UInt64(downloadTime);
  root["downloadVersion"] = downloadVersion;
  // Any other members an existing file had are lost, since the whole object replaces it.
  return WriteJsonFileAtomic(file, root);
}

}  // namespace zrn
