// Wire form, lower-casing, percent-encoding and the UTC stamps.
#include "telemetry/record_text.h"

#include <gtest/gtest.h>
#include <json/json.h>

namespace zrn::test {
namespace {

using telemetry::AsciiLower;
using telemetry::PercentEncode;

TEST(WireJsonTest, OneLineSortedByteOrderRawUtf8) {
  Json::Value record(Json::objectValue);
  record["b"] = "Größe 日本";
  record["B"] = "upper sorts first";
  record["a_b"] = true;
  record["a"] = "tab\tquote\"";
  EXPECT_EQ(telemetry::WireJson(record),
            "{\"B\":\"upper sorts first\",\"a\":\"tab\\tquote\\\"\",\"a_b\":true,\"b\":\"Größe 日本\"}");
}

struct LowerCase {
  std::string in;
  std::string out;
};

class AsciiLowerTest : public ::testing::TestWithParam<LowerCase> {};

// Only A to Z are changed. The UTF-8 bytes of Ä, Ö and Ü, and the characters just outside the
// letter ranges ("@", "[", "`" and "{"), stay as they are.
TEST_P(AsciiLowerTest, OnlyAsciiLettersChange) { EXPECT_EQ(AsciiLower(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(Texts, AsciiLowerTest,
                         ::testing::Values(LowerCase{"PRE_INSTALL", "pre_install"}, LowerCase{"Reddit", "reddit"},
                                           LowerCase{"ÄÖÜ AZ@[`{", "ÄÖÜ az@[`{"}, LowerCase{"", ""}));

struct EncodeCase {
  std::string in;
  std::string out;
};

class PercentEncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(PercentEncodeTest, UnreservedStayEverythingElseIsEscaped) {
  EXPECT_EQ(PercentEncode(GetParam().in), GetParam().out);
}

// The unreserved set A to Z, a to z, 0 to 9 and "-._~" is kept. Every other byte becomes "%" and
// two upper-case hex digits, so "ü" (two UTF-8 bytes) gives "%C3%BC", and the embedded NUL (the
// string is built with length 2) and "%" itself are encoded too.
INSTANTIATE_TEST_SUITE_P(
    Texts, PercentEncodeTest,
    ::testing::Values(EncodeCase{"AZaz09-._~", "AZaz09-._~"}, EncodeCase{" 1.50M", "%201.50M"},
                      EncodeCase{"(R) @ 1.60GHz", "%28R%29%20%40%201.60GHz"}, EncodeCase{"a&b=c+d", "a%26b%3Dc%2Bd"},
                      EncodeCase{"ü", "%C3%BC"}, EncodeCase{std::string("\0\xff", 2), "%00%FF"},
                      EncodeCase{"%", "%25"}, EncodeCase{"", ""}));

struct StampCase {
  int64_t seconds;
  std::string date;
  std::string dateTime;
};

class UtcStampTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(UtcStampTest, DateAndTime) {
  std::string date;
  std::string dateTime;
  // Both texts are written through the out-pointers from one count of seconds.
  telemetry::UtcEventStamp(GetParam().seconds, &date, &dateTime);
  EXPECT_EQ(date, GetParam().date);
  EXPECT_EQ(dateTime, GetParam().dateTime);
}

// The epoch, a plain afternoon and a leap day.
INSTANTIATE_TEST_SUITE_P(Times, UtcStampTest,
                         ::testing::Values(StampCase{0, "1970-01-01", "1970-01-01 00:00:00"},
                                           StampCase{1714571109, "2024-05-01", "2024-05-01 13:45:09"},
                                           StampCase{1709164800, "2024-02-29", "2024-02-29 00:00:00"}));

}  // namespace
}  // namespace zrn::test
