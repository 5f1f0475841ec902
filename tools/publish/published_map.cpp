#include "tools/publish/published_map.h"

#include <json/json.h>

#include "files/file_io.h"
#include "files/json_util.h"
#include "tools/publish/server_layout.h"

namespace zrn::publish {
namespace {

Json::Value EntryJson(const MapEntry& entry) {
  Json::Value value(Json::objectValue);
  value["md5"] = entry.md5;
  value["size"] = static_cast<Json::Int64>(entry.size);
  return value;
}

bool EntryFromJson(const std::string& name, const Json::Value& value, MapEntry* entry, std::string* error) {
  if (!value.isObject() || !value["md5"].isString() || !JsonFileSize(value["size"], &entry->size)) {
    *error = "entry \"" + name + "\" is not an object with a string \"md5\" and a \"size\" from 0 to 2^53 - 1";
    return false;
  }
  entry->md5 = value["md5"].asString();
  return true;
}

}  // namespace

std::string PublishedMap::ToText(Form form) const {
  Json::Value files(Json::objectValue);
  for (const auto& [name, entry] : entries_) files[name] = EntryJson(entry);
  Json::Value role(Json::nullValue);
  if (!role_kind_.empty()) {
    role["kind"] = role_kind_;
    role["product"] = role_product_;
    role["version"] = version_;
    if (!role_from_.empty()) role["from"] = role_from_;
  }
  if (form == Form::kList) {
    Json::Value root(Json::objectValue);
    root[kListMember] = files;
    root[kVersionEntry] = version_;
    if (!role.isNull()) root[kRoleMember] = role;
    return JsonToText(root);
  }
  // Every top-level member of this form is a file to readers, but for "version".
  Json::Value version = EntryJson({version_, 0});
  if (!role.isNull()) version[kRoleMember] = role;
  files[kVersionEntry] = version;
  return JsonToText(files);
}

bool PublishedMap::FromText(const std::string& text, std::string* error) {
  entries_.clear();
  version_.clear();
  Json::Value root;
  std::string messages;
  if (!ParseJson(text, &root, &messages) || !root.isObject()) {
    *error = "not a JSON object" + (messages.empty() ? std::string() : ": " + messages);
    return false;
  }
  const Json::Value& version = root[kVersionEntry];
  if (version.isString()) version_ = version.asString();
  if (version.isObject() && version["md5"].isString()) version_ = version["md5"].asString();
  const bool listed = root.isMember(kListMember) && !root[kListMember].isNull();
  const Json::Value& files = listed ? root[kListMember] : root;
  if (!files.isObject()) {
    *error = "\"list\" is not an object";
    return false;
  }
  for (const std::string& name : files.getMemberNames()) {
    if (!listed && name == kVersionEntry) continue;
    if (!EntryFromJson(name, files[name], &entries_[name], error)) return false;
  }
  return true;
}

bool PublishedMap::ReadFile(const std::string& path, std::string* error, std::string* text) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) {
    *error = path + ": cannot be read";
    return false;
  }
  if (!FromText(bytes, error)) {
    *error = path + ": " + *error;
    return false;
  }
  if (text != nullptr) *text = std::move(bytes);
  return true;
}

}  // namespace zrn::publish
