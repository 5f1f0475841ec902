// JSON helpers on jsoncpp. Local files are written with one tab of
// indentation and read leniently (comments and trailing commas accepted).
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zrn {

// Parses `text`; true only when parsing succeeds with no error text. Empty
// text is false.
[[nodiscard]] bool ParseJson(std::string_view text, Json::Value* value, std::string* errors = nullptr);

// Serialises with one tab of indentation (members in name order).
[[nodiscard]] std::string JsonToText(const Json::Value& value);

// JsonToText, then WriteWholeFile.
bool WriteJsonFile(const std::string& path, const Json::Value& value);

// The file must hold an array; each element's string value in order.
[[nodiscard]] bool ReadJsonStringList(const std::string& path, std::vector<std::string>* list);
bool WriteJsonStringList(const std::string& path, const std::vector<std::string>& list);

// The member `key` of `object`: each element's string when it is an array,
// otherwise its own string as the only element. True when not empty.
[[nodiscard]] bool JsonStringList(const Json::Value& object, const std::string& key,
                                  std::vector<std::string>* list);

// The largest "size" a version map may carry: every integer up to it is
// exact in a JSON reader's double.
inline constexpr int64_t kMaxMapFileSize = (int64_t{1} << 53) - 1;

// `value` as a map "size": an integer from 0 to kMaxMapFileSize; false for
// anything else (negative, fractional, too large, not a number).
[[nodiscard]] bool JsonFileSize(const Json::Value& value, int64_t* size);

}  // namespace zrn
