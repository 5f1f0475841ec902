/*
 * Finds members for the display-configuration parser. FindMember searches depth-first through
 * arrays. StringMember looks only at an object's direct member.
 */
#include "config/json_member.h"

#include <cstring>

namespace zrn {

const Json::Value* FindMember(const Json::Value& object, const char* name) {
  if (!object.isObject()) return nullptr;
  for (auto member = object.begin(); member != object.end(); ++member) {
    // A null member of that name is skipped, and the search goes on, so a later array may still
    // supply it.
    if (member.name() == name && !member->isNull()) return &*member;
    // Only arrays are descended: {"a":[{"FAQ":1}]} finds "FAQ", {"a":{"FAQ":1}} does not.
    if (!member->isArray()) continue;
    for (const Json::Value& element : *member) {
      if (const Json::Value* found = FindMember(element, name)) return found;
    }
  }
  return nullptr;
}

bool StringMember(const Json::Value& object, const char* name, std::string* text) {
  // A string or null section, as LanguageEntry may return, therefore yields nothing.
  if (!object.isObject()) return false;
  const Json::Value* member = object.find(name, name + std::strlen(name));
  if (member == nullptr || !member->isString()) return false;
  *text = member->asString();
  return true;
}

}  // namespace zrn
