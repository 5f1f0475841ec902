// Text rules shared by the records and the attribution query: the wire form
// of a record, ASCII lower-casing and query percent-encoding. Stateless; any
// thread.
#pragma once

#include <cstdint>
#include <string>

namespace Json {
class Value;
}

namespace zrn::telemetry {

// One line of JSON without white space or final line feed, members in
// ascending byte order of their names, non-ASCII text as raw UTF-8.
[[nodiscard]] std::string WireJson(const Json::Value& record);

// A-Z to a-z byte by byte; every other byte unchanged.
[[nodiscard]] std::string AsciiLower(const std::string& text);

// RFC 3986: unreserved characters (letters, digits, "-", ".", "_", "~") stay,
// every other byte becomes "%" and two upper-case hex digits.
[[nodiscard]] std::string PercentEncode(const std::string& text);

// The UTC calendar date ("YYYY-MM-DD") and the event time ("YYYY-MM-DD
// hh:mm:ss") of `seconds` since 1970-01-01 00:00 UTC.
void UtcEventStamp(int64_t seconds, std::string* date, std::string* dateTime);

}  // namespace zrn::telemetry
