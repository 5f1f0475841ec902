#include "config/gate_settings.h"

#include <utility>

#include "config/json_file.h"
#include "files/file_io.h"

namespace zrn {
namespace {

void AppendStrings(const Json::Value& member, std::vector<std::string>* list) {
  if (member.isString()) {
    list->push_back(member.asString());
    return;
  }
  if (!member.isArray()) return;
  for (const Json::Value& element : member) {
    if (element.isString()) list->push_back(element.asString());
  }
}

// Keys as text or a list of texts; anything else where a key was meant is
// noted, never dropped in silence.
void ReadKeys(const Json::Value& member, std::vector<std::string>* keys, std::vector<std::string>* unusable) {
  if (member.isNull()) return;
  if (!member.isString() && !member.isArray()) {
    unusable->push_back("\"PublisherKeys\" is neither a text nor a list of texts");
    return;
  }
  AppendStrings(member, keys);
  if (!member.isArray()) return;
  for (const Json::Value& element : member) {
    if (!element.isString()) unusable->push_back("an entry of \"PublisherKeys\" is not a text");
  }
}

// A boolean, or a number that counts as true when non-zero.
void ReadFlag(const Json::Value& object, const char* name, bool* field) {
  const Json::Value& member = object[name];
  if (member.isBool()) {
    *field = member.asBool();
  } else if (member.isNumeric()) {
    *field = member.asDouble() != 0.0;
  }
}

}  // namespace

bool GateSettings::Load(const std::string& file) {
  Json::Value root;
  if (!ReadJsonObjectFile(file, &root)) {
    if (FileExists(file)) UnusablePublisherKeys.push_back("the file is not a readable JSON object");
    return false;
  }
  ReadJsonString(root, "GateKey", &GateKey);
  AppendStrings(std::as_const(root)["GateURLs"], &GateURLs);
  ReadFlag(root, "QaGate", &QaGate);
  ReadJsonString(root, "ActivityURL", &ActivityURL);
  ReadJsonInt(root, "RefreshInterval", &RefreshInterval);
  ReadJsonInt(root, "UpdateInterval", &UpdateInterval);
  ReadJsonString(root, "TrackURL", &TrackURL);
  ReadJsonString(root, "CaFile", &CaFile);
  ReadKeys(std::as_const(root)["PublisherKeys"], &PublisherKeys, &UnusablePublisherKeys);
  ReadFlag(root, "AllowPlainHttp", &AllowPlainHttp);
  return true;
}

}  // namespace zrn
