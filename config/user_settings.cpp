/*
 * Reads and writes the settings record as one JSON object with a member for each stored field.
 * SetLanguage derives languageCode from languageType.
 */
#include "config/user_settings.h"

#include "config/json_file.h"
#include "config/language_table.h"

namespace zrn {

bool UserSettings::Load(const std::string& file) {
  Json::Value root;
  if (!ReadJsonObjectFile(file, &root)) return false;
  ReadJsonInt(root, "languageType", &languageType);
  ReadJsonString(root, "gamePath", &gamePath);
  ReadJsonBool(root, "closeToHide", &closeToHide);
  ReadJsonBool(root, "downloadLimit", &downloadLimit);
  ReadJsonInt(root, "downloadSpeed", &downloadSpeed);
  ReadJsonBool(root, "predlcLimit", &predlcLimit);
  ReadJsonInt(root, "predlcSpeed", &predlcSpeed);
  ReadJsonBool(root, "automaticStart", &automaticStart);
  std::string playing;
  // A mode text that names no mode leaves the field holding its previous value, which is the
  // background default on a fresh record.
  if (ReadJsonString(root, kPlayingModeMember, &playing)) {
    downloadWhilePlaying = PlayingModeFromText(playing).value_or(downloadWhilePlaying);
  }
  return true;
}

bool UserSettings::Save(const std::string& file) const {
  Json::Value root(Json::objectValue);
  root["languageType"] = languageType;
  root["gamePath"] = gamePath;
  root["closeToHide"] = closeToHide;
  root["downloadLimit"] = downloadLimit;
  root["downloadSpeed"] = downloadSpeed;
  root["predlcLimit"] = predlcLimit;
  root["predlcSpeed"] = predlcSpeed;
  root["automaticStart"] = automaticStart;
  root[kPlayingModeMember] = PlayingModeText(downloadWhilePlaying);
  return WriteJsonFileAtomic(file, root);
}

// Load assigns languageType without touching languageCode, so callers run SetLanguage afterwards
// to bring the code in step, as startup does.
void UserSettings::SetLanguage(int index) {
  languageType = index;
  languageCode = LanguageCode(index);
}

}  // namespace zrn
