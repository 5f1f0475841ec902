/*
 * Converts the apply list record to and from a JSON object file. Read empties every field first,
 * so a failed read leaves an empty record, and Write leaves out the optional fields when they are
 * empty.
 */
#include "states/apply_list.h"

#include <json/json.h>

#include "files/file_io.h"
#include "files/json_util.h"

namespace zrn::states {

bool ApplyList::Read(const std::string& path) {
  version.clear();
  gameFolder.clear();
  mapMd5.clear();
  fileList.clear();
  std::string text;
  Json::Value root;
  if (!ReadWholeFile(path, &text) || !ParseJson(text, &root) || !root.isObject()) return false;
  if (!root["version"].isString() || !root["fileList"].isArray()) return false;
  version = root["version"].asString();
  if (root["gameFolder"].isString()) gameFolder = root["gameFolder"].asString();
  if (root["mapMd5"].isString()) mapMd5 = root["mapMd5"].asString();
  // Entries that are not strings are skipped, so ["a", 3, "b"] reads as a and b.
  for (const Json::Value& name : root["fileList"]) {
    if (name.isString()) fileList.push_back(name.asString());
  }
  return true;
}

bool ApplyList::Write(const std::string& path) const {
  if (version.empty() || fileList.empty()) return false;
  Json::Value root(Json::objectValue);
  root["version"] = version;
  // Left out when empty, so a later Read keeps them empty and Covers then accepts any folder or
  // map digest.
  if (!gameFolder.empty()) root["gameFolder"] = gameFolder;
  if (!mapMd5.empty()) root["mapMd5"] = mapMd5;
  Json::Value& list = root["fileList"] = Json::Value(Json::arrayValue);
  for (const std::string& name : fileList) list.append(name);
  return WriteWholeFileAtomic(path, JsonToText(root));
}

}  // namespace zrn::states
