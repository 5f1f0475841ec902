// The install-attribution query: parameter order, the optional address and
// event values, percent-encoded values, no final "&".
#include <gtest/gtest.h>

#include <string>

#include "telemetry/record_builder.h"
#include "tests/unit/telemetry/telemetry_doubles.h"
#include "transfer/downloader.h"

namespace zrn::test {
namespace {

// The exact opening of every query, built from the fixed values of the test doubles, in parameter
// order.
constexpr char kHead[] =
    "activity_kind=pc_starter&uuid=c73c4054-3bfd-4699-a3ac-7c4decac8bb1&gid=gid-42&app_version=1_2_3"
    "&app_id=com.tallowmere.keld.pc.int&app_name=com.tallowmere.keld.pc.int"
    "&package_name=com.tallowmere.keld.pc.int&created_at=1714571109&store=pc&game_id=10064";
// The processor name with parentheses, spaces and "@" percent-encoded; cpu_type always ends the
// query with no "&" after it.
constexpr char kCpu[] = "cpu_type=Intel%28R%29%20Core%28TM%29%20i5-8250U%20CPU%20%40%201.60GHz";

class AttributionQueryTest : public ::testing::Test {
 protected:
  FixedSource source_;
  FixedProbes probes_;
  Downloader downloader_;
  // Declared after the three doubles it refers to, so they are constructed first.
  telemetry::RecordBuilder builder_{source_, probes_, downloader_};
};

struct QueryCase {
  const char* name;
  std::string event;
  std::string value1, value2, value3;
  std::string ipv4;
  std::string middle;  // between the head and "cpu_type"
};

class QueryTest : public AttributionQueryTest, public ::testing::WithParamInterface<QueryCase> {};

// An empty ipv4 drops the ip_address parameter, so language follows game_id directly.
TEST_P(QueryTest, ExactQuery) {
  const QueryCase& c = GetParam();
  probes_.ipv4 = c.ipv4;
  EXPECT_EQ(builder_.AttributionQuery(c.event, c.value1, c.value2, c.value3), kHead + c.middle + kCpu);
}

// Only the pause, download-finish and update-finish events write event_value1 to event_value3, and
// the match is case-sensitive. "Update_Game_Finish" and the start-open event write no values, even
// when values are given. The middle part always ends in "&" before cpu_type.
INSTANTIATE_TEST_SUITE_P(
    Events, QueryTest,
    ::testing::Values(
        QueryCase{"StartOpenWritesNoValues", "click_launch_start_open", "0", "0", "0", "192.168.1.20",
                  "&ip_address=192.168.1.20&language=de&os_version=6.1.0-18-amd64"
                  "&event_name=click_launch_start_open&"},
        QueryCase{"WithoutIpv4LanguageFollowsGameId", "click_launch_play_game", "", "", "", "",
                  "&language=de&os_version=6.1.0-18-amd64&event_name=click_launch_play_game&"},
        QueryCase{"PauseCarriesTheFigures", "click_launch_pause_game", " 1.50M", "150.00M", "00:01:40", "10.0.0.7",
                  "&ip_address=10.0.0.7&language=de&os_version=6.1.0-18-amd64&event_name=click_launch_pause_game"
                  "&event_value1=%201.50M&event_value2=150.00M&event_value3=00%3A01%3A40&"},
        QueryCase{"DownloadFinish", "download_game_finish", "2.00M", "1.00G", "00:08:32", "",
                  "&language=de&os_version=6.1.0-18-amd64&event_name=download_game_finish"
                  "&event_value1=2.00M&event_value2=1.00G&event_value3=00%3A08%3A32&"},
        QueryCase{"UpdateFinish", "update_game_finish", "a", "b", "c", "",
                  "&language=de&os_version=6.1.0-18-amd64&event_name=update_game_finish"
                  "&event_value1=a&event_value2=b&event_value3=c&"},
        QueryCase{"EventNameIsCaseSensitive", "Update_Game_Finish", "a", "b", "c", "",
                  "&language=de&os_version=6.1.0-18-amd64&event_name=Update_Game_Finish&"}),
    [](const auto& info) { return std::string(info.param.name); });

// Characters such as "&", "=", space and line feed are encoded in the install id, while an
// underscore in the language stays as it is.
TEST_F(AttributionQueryTest, ValuesThatWouldBreakTheQueryAreEncoded) {
  source_.values.installId = "a&b=c d\n";
  source_.values.languageCode = "zh_CN";
  probes_.cpu.clear();
  probes_.ipv4.clear();
  const std::string query = builder_.AttributionQuery("click_launch_update_game", "", "", "");
  EXPECT_NE(query.find("&gid=a%26b%3Dc%20d%0A&"), std::string::npos) << query;
  EXPECT_NE(query.find("&language=zh_CN&"), std::string::npos) << query;
  // An empty processor name still ends the query without "&".
  EXPECT_EQ(query.substr(query.size() - 10), "&cpu_type=");
}

// created_at is read from probes_.now when the query is built.
TEST_F(AttributionQueryTest, CreatedAtIsTheClockOfTheMoment) {
  probes_.now = 1956527999;
  EXPECT_NE(builder_.AttributionQuery("x", "", "", "").find("&created_at=1956527999&store=pc&"), std::string::npos);
}

}  // namespace
}  // namespace zrn::test
