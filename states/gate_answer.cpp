/*
 * Builds the gate request path and the patch paths from the state data, and reads address lists
 * and the embedded Others document out of a parsed gate answer.
 */
#include "states/gate_answer.h"

#include <algorithm>
#include <cctype>

#include "config/json_member.h"
#include "files/json_util.h"
#include "states/state_names.h"

namespace zrn::states {

namespace {

// Strings pass through and null gives empty; numbers and booleans, which convert to string, become
// their text, while arrays and objects give empty.
std::string ValueText(const Json::Value& value) {
  if (value.isString()) return value.asString();
  if (value.isNull()) return {};
  if (value.isConvertibleTo(Json::stringValue)) return value.asString();
  return {};
}

std::string WithoutSpace(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; }),
             text.end());
  return text;
}

}  // namespace

std::string GateKey(const StateData& data) {
  // An empty configured key falls back to the default prefix followed by the local game version.
  return WithoutSpace(data.gate.gateKey.empty() ? kGateDefaultKeyPrefix + data.localGameVersion : data.gate.gateKey);
}

std::string GatePath(const StateData& data) {
  std::string path = kGatePathPrefix;
  path += GateKey(data);
  path += kGateUdid + data.deviceId;
  if (data.gate.qaGate) path += kGateQa;
  // The whole path is stripped again, so white space in the device identifier is removed as well.
  return WithoutSpace(path);
}

std::vector<std::string> CollectAddresses(const Json::Value& object, const char* name) {
  std::vector<std::string> addresses;
  const Json::Value* member = FindMember(object, name);
  if (member == nullptr) return addresses;
  if (member->isArray()) {
    for (const Json::Value& element : *member) {
      std::string text = ValueText(element);
      if (!text.empty()) addresses.push_back(text);
    }
  } else {
    std::string text = ValueText(*member);
    if (!text.empty()) addresses.push_back(text);
  }
  return addresses;
}

bool ParseOthers(const Json::Value& answer, Json::Value* others) {
  const Json::Value* member = FindMember(answer, kOthers);
  // Others must be a string that holds JSON text; an object stored directly in the member is not
  // accepted.
  return member != nullptr && member->isString() && ParseJson(member->asString(), others);
}

std::string PatchListPath(const std::string& version) {
  return std::string(kPatchFolder) + "/" + version + "/" + kPatchListFile;
}

std::string PatchFilePath(const std::string& version, const std::string& name) {
  return std::string(kPatchFolder) + "/" + version + "/" + name + kPatchSuffix;
}

}  // namespace zrn::states
