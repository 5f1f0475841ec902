#include "states/lenient_map_reader.h"

#include <json/json.h>

#include "config/json_member.h"
#include "files/json_util.h"
#include "states/state_names.h"

namespace zrn::states {

namespace {

// One entry value; false for a value the format does not allow.
bool ReadEntry(const Json::Value& value, VersionEntry* entry) {
  if (!value.isObject()) return false;
  const Json::Value& md5 = value["md5"];
  const Json::Value& size = value["size"];
  if (!md5.isNull() && !md5.isString()) return false;
  entry->md5 = md5.isString() ? md5.asString() : std::string();
  entry->size = 0;
  return size.isNull() || JsonFileSize(size, &entry->size);
}

std::string VersionOfJson(const Json::Value& root) {
  const Json::Value* version = FindMember(root, kVersionEntry);
  if (version == nullptr) return {};
  if (version->isString()) return version->asString();
  std::string text;
  StringMember(*version, "md5", &text);
  return text;
}

// The entries of a parsed map; false with the reason in `errors`.
bool ReadEntries(const Json::Value& root, VersionMap* map, std::string* errors) {
  if (!root.isObject()) {
    // A document without members lists no entries.
    return true;
  }
  const bool listed = root.isMember(kListMember) && !root[kListMember].isNull();
  const Json::Value& entries = listed ? root[kListMember] : root;
  if (!entries.isObject()) {
    *errors = "\"list\" is not an object";
    return false;
  }
  for (auto member = entries.begin(); member != entries.end(); ++member) {
    const std::string name = member.name();
    // The top-level version string is no entry; a version object is.
    if (!listed && name == kVersionEntry && member->isString()) continue;
    if (!listed && name == kListMember) continue;  // a null list member
    VersionEntry entry;
    if (!ReadEntry(*member, &entry)) {
      map->clear();
      *errors = "bad entry: " + name;
      return false;
    }
    (*map)[name] = entry;
  }
  return true;
}

}  // namespace

MapReading ReadLenientMapText(std::string_view text, VersionMap* map) {
  MapReading reading;
  if (map != nullptr) map->clear();
  Json::Value root;
  if (!ParseJson(text, &root, &reading.errors)) {
    if (reading.errors.empty()) reading.errors = "empty or invalid JSON text";
    return reading;
  }
  reading.json = true;
  reading.version = VersionOfJson(root);
  reading.read = map == nullptr || ReadEntries(root, map, &reading.errors);
  return reading;
}

}  // namespace zrn::states
