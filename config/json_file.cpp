/*
 * Small JSON record helpers. The whole-file reader parses into a temporary and checks the result.
 * The writer serialises and replaces the file. The typed readers assign a member only when its
 * type matches.
 */
#include "config/json_file.h"

#include "files/file_io.h"
#include "files/json_util.h"

namespace zrn {

bool ReadJsonObjectFile(const std::string& file, Json::Value* object) {
  std::string bytes;
  Json::Value value;
  if (!ReadWholeFile(file, &bytes) || !ParseJson(bytes, &value) || !value.isObject()) return false;
  *object = std::move(value);
  return true;
}

bool WriteJsonFileAtomic(const std::string& file, const Json::Value& value) {
  return WriteWholeFileAtomic(file, JsonToText(value));
}

bool ReadJsonBool(const Json::Value& object, const char* name, bool* field) {
  // A number 1 or string "true" does not count; the field keeps its value.
  const Json::Value* member = object.find(name, name + std::char_traits<char>::length(name));
  if (member == nullptr || !member->isBool()) return false;
  *field = member->asBool();
  return true;
}

bool ReadJsonInt(const Json::Value& object, const char* name, int* field) {
  const Json::Value* member = object.find(name, name + std::char_traits<char>::length(name));
  // isInt() also accepts a double without a fraction inside the range.
  if (member == nullptr || !member->isNumeric() || !member->isInt()) return false;
  *field = member->asInt();
  return true;
}

bool ReadJsonUInt64(const Json::Value& object, const char* name, uint64_t* field) {
  const Json::Value* member = object.find(name, name + std::char_traits<char>::length(name));
  // Negative values or values beyond uint64 are rejected, so -1 leaves the field unchanged.
  if (member == nullptr || !member->isNumeric() || !member->isUInt64()) return false;
  *field = member->asUInt64();
  return true;
}

bool ReadJsonString(const Json::Value& object, const char* name, std::string* field) {
  const Json::Value* member = object.find(name, name + std::char_traits<char>::length(name));
  // No conversion is done: a number 5 does not become "5".
  if (member == nullptr || !member->isString()) return false;
  *field = member->asString();
  return true;
}

}  // namespace zrn
