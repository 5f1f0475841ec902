#include "files/json_util.h"

#include <memory>
#include <sstream>

#include "files/file_io.h"

namespace zrn {

bool ParseJson(std::string_view text, Json::Value* value, std::string* errors) {
  if (text.empty()) return false;
  Json::CharReaderBuilder builder;  // defaults accept comments
  builder["allowTrailingCommas"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string messages;
  bool parsed = false;
  try {
    parsed = reader->parse(text.data(), text.data() + text.size(), value, &messages);
  } catch (const Json::Exception& error) {
    // Nesting deeper than the reader's stack limit is thrown, not reported:
    // a server's answer must never take the process down.
    messages = error.what();
  }
  if (errors != nullptr) *errors = messages;
  return parsed && messages.empty();
}

std::string JsonToText(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "\t";
  // Names are written as the bytes they are, so every name reads back the
  // same (escaping mangles bytes that are not UTF-8).
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

bool WriteJsonFile(const std::string& path, const Json::Value& value) {
  return WriteWholeFile(path, JsonToText(value));
}

bool ReadJsonStringList(const std::string& path, std::vector<std::string>* list) {
  std::string text;
  Json::Value value;
  if (!ReadWholeFile(path, &text) || !ParseJson(text, &value) || !value.isArray()) return false;
  list->clear();
  for (const Json::Value& element : value) list->push_back(element.isString() ? element.asString() : "");
  return true;
}

bool WriteJsonStringList(const std::string& path, const std::vector<std::string>& list) {
  Json::Value array(Json::arrayValue);
  for (const std::string& item : list) array.append(item);
  return WriteJsonFile(path, array);
}

bool JsonStringList(const Json::Value& object, const std::string& key, std::vector<std::string>* list) {
  list->clear();
  if (!object.isObject() || !object.isMember(key)) return false;
  const Json::Value& member = object[key];
  if (member.isArray()) {
    for (const Json::Value& element : member) {
      if (element.isString()) list->push_back(element.asString());
    }
  } else if (member.isString()) {
    list->push_back(member.asString());
  }
  return !list->empty();
}

bool JsonFileSize(const Json::Value& value, int64_t* size) {
  if (!value.isInt64()) return false;
  const int64_t number = value.asInt64();
  if (number < 0 || number > kMaxMapFileSize) return false;
  *size = number;
  return true;
}

}  // namespace zrn
