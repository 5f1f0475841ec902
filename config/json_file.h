// Reading and writing the launcher's small local JSON records: lenient reader,
// tab writer, atomic replacement. Stateless; any thread.
#pragma once

#include <json/json.h>

#include <string>

namespace zrn {

// The file's top-level object; false when the file is missing, unreadable,
// not valid JSON or not an object.
[[nodiscard]] bool ReadJsonObjectFile(const std::string& file, Json::Value* object);

// Serialises with tab indentation and replaces the file atomically.
bool WriteJsonFileAtomic(const std::string& file, const Json::Value& value);

// Typed member readers: each assigns only when `object` has the member with a
// value of the wanted type, and says whether it did.
bool ReadJsonBool(const Json::Value& object, const char* name, bool* field);
bool ReadJsonInt(const Json::Value& object, const char* name, int* field);  // fits int32, no fraction
bool ReadJsonUInt64(const Json::Value& object, const char* name, uint64_t* field);  // non-negative integer
bool ReadJsonString(const Json::Value& object, const char* name, std::string* field);

}  // namespace zrn
