#include <gtest/gtest.h>

#include "transfer/service_addresses.h"
#include "transfer/size_text.h"

namespace zrn {
namespace {

TEST(SizeTextTest, PicksTheUnitByMagnitude) {
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, " 0.00KB"},          {1023, " 1.00KB"},       {1048575, "1024.00KB"},
      {1048576, " 1.00M"},     {1073741823, "1024.00M"}, {1073741824, " 1.00G"},
      {5368709120, " 5.00G"},  {1572864, " 1.50M"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(FormatSizeText(bytes), text) << bytes;
}

TEST(SizeTextTest, DurationIsHoursMinutesSeconds) {
  EXPECT_EQ(FormatDurationText(0), "00:00:00");
  EXPECT_EQ(FormatDurationText(3725), "01:02:05");
  EXPECT_EQ(FormatDurationText(360000), "100:00:00");
}

TEST(JoinAddressTest, AddsOneSlashWhereNeeded) {
  EXPECT_EQ(JoinAddress("", "a/b.txt"), "a/b.txt");
  EXPECT_EQ(JoinAddress("https://h/x/", "a/b.txt"), "https://h/x/a/b.txt");
  EXPECT_EQ(JoinAddress("https://h/x", "a/b.txt"), "https://h/x/a/b.txt");
}

TEST(ServiceAddressesTest, BuiltInGateListHasFourBasesEndingInSlash) {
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
