#include "states/version_map.h"

#include <json/json.h>

#include "config/json_member.h"
#include "files/file_io.h"
#include "files/json_util.h"
#include "files/path_util.h"
#include "patch/patch_format.h"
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

}  // namespace

bool ReadVersionMapText(const std::string& text, VersionMap* map, std::string* errors) {
  map->clear();
  Json::Value root;
  std::string messages;
  if (!ParseJson(text, &root, &messages)) {
    if (errors != nullptr) *errors = messages.empty() ? "empty or invalid JSON text" : messages;
    return false;
  }
  if (!root.isObject()) {
    // A document without members lists no entries.
    return true;
  }
  const bool listed = root.isMember(kListMember) && !root[kListMember].isNull();
  const Json::Value& entries = listed ? root[kListMember] : root;
  if (!entries.isObject()) {
    if (errors != nullptr) *errors = "\"list\" is not an object";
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
      if (errors != nullptr) *errors = "bad entry: " + name;
      return false;
    }
    (*map)[name] = entry;
  }
  return true;
}

bool ReadVersionMapFile(const std::string& path, VersionMap* map) {
  map->clear();
  std::string text;
  return ReadWholeFile(path, &text) && ReadVersionMapText(text, map);
}

std::string VersionOfText(const std::string& text) {
  Json::Value root;
  if (!ParseJson(text, &root)) return {};
  return VersionOfJson(root);
}

std::string ReadVersionString(const std::string& path, const std::string& fallback) {
  std::string text;
  if (!ReadWholeFile(path, &text)) return fallback;
  std::string version = VersionOfText(text);
  return version.empty() ? fallback : version;
}

std::string VersionOf(const VersionMap& map) {
  auto found = map.find(kVersionEntry);
  return found == map.end() ? std::string() : found->second.md5;
}

void Diff(VersionMap* local, const VersionMap& remote, VersionMap* update, std::vector<std::string>* stale) {
  update->clear();
  if (local->empty()) {
    *update = remote;
  } else {
    for (const auto& [name, entry] : remote) {
      auto found = local->find(name);
      if (found == local->end()) {
        (*update)[name] = entry;
        continue;
      }
      if (found->second.md5 != entry.md5) (*update)[name] = entry;
      local->erase(found);
    }
    for (const auto& [name, entry] : *local) stale->push_back(name);
  }
  update->erase(kVersionEntry);
}

void ReadPatchList(const std::string& text, const VersionMap& files, VersionMap* patches) {
  if (!ReadVersionMapText(text, patches)) patches->clear();
  std::erase_if(*patches, [&files](const auto& patch) {
    const auto file = files.find(patch.first);
    return file != files.end() && file->second.size > patch_format::kMaxPatchedFileSize;
  });
}

std::string FirstUnsafeName(const VersionMap& map) {
  for (const auto& [name, entry] : map) {
    if (name == kVersionEntry) continue;
    // A "\" would become a separator on the way to the disk.
    if (name.find('\\') != std::string::npos || !IsConfinedRelativePath(name)) return name;
  }
  return {};
}

std::string FirstEntryWithoutMd5(const VersionMap& map) {
  for (const auto& [name, entry] : map) {
    if (name != kVersionEntry && (entry.md5.empty() || entry.size < 0)) return name;
  }
  return {};
}

}  // namespace zrn::states
