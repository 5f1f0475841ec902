/*
 * Holds the text helpers that the records and the attribution query share: compact JSON
 * serialisation, ASCII-only lower-casing, percent-encoding, and the UTC date and event-time
 * stamps. None of them keeps state.
 */
#include "telemetry/record_text.h"

#include <json/json.h>

#include <cstdio>
#include <ctime>

namespace zrn::telemetry {

std::string WireJson(const Json::Value& record) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, record);
}

std::string AsciiLower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) {
    // Bytes outside A-Z, including every byte of a multi-byte UTF-8 character, pass through
    // unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string PercentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    // The unsigned cast keeps bytes of 0x80 and above in 0..255, so both hex lookups stay within
    // 0..15. Example: "é" (UTF-8 C3 A9) becomes "%C3%A9" and a space becomes "%20".
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                            byte == '~';
    if (unreserved) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xf];
    }
  }
  return encoded;
}

void UtcEventStamp(int64_t seconds, std::string* date, std::string* dateTime) {
  const auto when = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&when, &utc);
  char dateText[32];
  std::snprintf(dateText, sizeof dateText, "%4d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
  char timeText[32];
  std::snprintf(timeText, sizeof timeText, "%02d:%02d:%02d", utc.tm_hour, utc.tm_min, utc.tm_sec);
  *date = dateText;
  *dateTime = std::string(dateText) + " " + timeText;
}

}  // namespace zrn::telemetry
