// Member lookup of the display configuration: visits an object's members in
// name order and descends into arrays of objects before moving on, so a name
// is found wherever the first matching object holds it. Stateless; any thread.
#pragma once

#include <json/json.h>

namespace zrn {

// The first non-null member called `name`, or nullptr when `object` is not an
// object or nothing matches.
[[nodiscard]] const Json::Value* FindMember(const Json::Value& object, const char* name);

// The member's text when `object` is an object whose member `name` is a
// string; false otherwise.
bool StringMember(const Json::Value& object, const char* name, std::string* text);

}  // namespace zrn
