/*
 * Checks the text helpers: byte sizes shown with a unit chosen by magnitude, durations as hours,
 * minutes and seconds, joining and percent-encoding of addresses, and the shape of the built-in
 * service addresses.
 */
#include <gtest/gtest.h>

#include "transfer/name_address.h"
#include "transfer/service_addresses.h"
#include "transfer/size_text.h"

namespace zrn {
namespace {

TEST(SizeTextTest, PicksTheUnitByMagnitude) {
  // KB is used below 1048576, M below 1073741824 and G from there up, always with two decimals.
  // One-digit values get a leading space. 1023 rounds to 1.00KB and 1048575 to 1024.00KB without
  // moving up a unit. G is the largest unit, so 2^53 − 1 gives 8388608.00G.
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, " 0.00KB"},          {1023, " 1.00KB"},       {1048575, "1024.00KB"},
      {1048576, " 1.00M"},     {1073741823, "1024.00M"}, {1073741824, " 1.00G"},
      {5368709120, " 5.00G"},  {1572864, " 1.50M"},   {5497558138880, "5120.00G"},
      {9007199254740991, "8388608.00G"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(FormatSizeText(bytes), text) << bytes;
}

TEST(SizeTextTest, DurationIsHoursMinutesSeconds) {
  EXPECT_EQ(FormatDurationText(0), "00:00:00");
  EXPECT_EQ(FormatDurationText(3725), "01:02:05");
  // The hours are not limited to 24 or to two digits: 3725 s is 01:02:05, and 360000 s is 100
  // hours.
  EXPECT_EQ(FormatDurationText(360000), "100:00:00");
}

TEST(JoinAddressTest, AddsOneSlashWhereNeeded) {
  // An empty base gives the name alone, with no slash in front.
  EXPECT_EQ(JoinAddress("", "a/b.txt"), "a/b.txt");
  EXPECT_EQ(JoinAddress("https://h/x/", "a/b.txt"), "https://h/x/a/b.txt");
  EXPECT_EQ(JoinAddress("https://h/x", "a/b.txt"), "https://h/x/a/b.txt");
}

// Each segment RFC 3986 percent-encoded (UTF-8 bytes, all but the unreserved
// set), "/" kept: what nginx maps back to the name on disk.
const std::vector<std::pair<std::string, std::string>> kEncodedNames = {
    {"plain/file_1-2.~txt", "plain/file_1-2.~txt"},
    {"voice pack/intro voice.bytes", "voice%20pack/intro%20voice.bytes"},
    {"100%.txt", "100%25.txt"},
    {"%41.bin", "%2541.bin"},
    {"a#b?c.txt", "a%23b%3Fc.txt"},
    {"a+b&c;d=e.txt", "a%2Bb%26c%3Bd%3De.txt"},
    {"[x] 'q'.txt", "%5Bx%5D%20%27q%27.txt"},
    {"donn\xC3\xA9""es/r\xC3\xA9sum\xC3\xA9.txt", "donn%C3%A9es/r%C3%A9sum%C3%A9.txt"},
    {"\xE8\xAF\xAD\xE9\x9F\xB3/\xE6\x96\x87.pak", "%E8%AF%AD%E9%9F%B3/%E6%96%87.pak"},
    {"..a/b../.dots.", "..a/b../.dots."},
};

TEST(NameAddressTest, EncodesEachSegmentAndKeepsTheSeparator) {
  // Only the parts between slashes are encoded. Dots, "~", "-" and "_" pass unchanged, and "%"
  // itself becomes %25, so a name that already looks encoded is encoded again.
  for (const auto& [name, encoded] : kEncodedNames) EXPECT_EQ(EncodeNamePath(name), encoded) << name;
  EXPECT_EQ(NameAddress("https://h/game", "patchs/1_0_0/a b.txt.patch"), "https://h/game/patchs/1_0_0/a%20b.txt.patch");
  // The base is used as given, including its existing %20. Only the name is encoded, and the
  // base's trailing slash is not doubled.
  EXPECT_EQ(NameAddress("https://h/game%20x/", "a b"), "https://h/game%20x/a%20b");
}

TEST(ServiceAddressesTest, BuiltInGateListHasFourBasesEndingInSlash) {
  // The scheme is checked only on the first gate, which must be https, and on the last, which is
  // plain http.
  const auto gates = DefaultGateUrls();
  ASSERT_EQ(gates.size(), 4u);
  for (const std::string& gate : gates) EXPECT_EQ(gate.back(), '/') << gate;
  EXPECT_EQ(gates[0].rfind("https://", 0), 0u);
  EXPECT_EQ(gates[3].rfind("http://", 0), 0u);
  EXPECT_NE(AttributionUrl().find("/v1/adjust"), std::string::npos);
  EXPECT_NE(DefaultTrackUrl().find("/track"), std::string::npos);
}

}  // namespace
}  // namespace zrn
