// The four collector records in their exact wire form, their conditional
// members and the launcher record's pre-install check.
#include "telemetry/record_builder.h"
#include "telemetry/record_text.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "tests/unit/telemetry/telemetry_doubles.h"
#include "transfer/downloader.h"

namespace zrn::test {
namespace {

// Each test gets a builder that reads the fixed fields of source_, probes_ and downloader_; a test
// changes those fields first and then calls the builder, so the record shows the change.
class RecordBuilderTest : public ::testing::Test {
 protected:
  // Parses the builder's wire text with jsoncpp so a test can check single members without
  // spelling out the whole line.
  static Json::Value Parse(const std::string& wire) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void; on a parse error the test fails with the reader's message and goes on with
    // whatever value was left.
    EXPECT_TRUE(reader->parse(wire.data(), wire.data() + wire.size(), &value, &errors)) << errors;
    return value;
  }

  FixedSource source_;
  FixedProbes probes_;
  Downloader downloader_;  // its statistics as after a reset: nothing measured yet
  // Declared after the three members it is built from, since members are constructed in
  // declaration order and the builder binds to them on construction.
  telemetry::RecordBuilder builder_{source_, probes_, downloader_};
};

// Members come out sorted by key and with no spaces. The action "Install" is lower-cased but the
// uitype keeps its case. The date and time come from probes_.now, and pc_id comes from
// probes_.machineId.
TEST_F(RecordBuilderTest, UiClickLowerCasesTheActionAndKeepsTheUitype) {
  EXPECT_EQ(builder_.UiClick("Click_Button", "Install"),
            R"j({"action":"install","event_date":"2024-05-01","event_time":"2024-05-01 13:45:09",)j"
            R"j("game_id":"10064","log_type":"tkrolepcstarteruiclick","pc_id":"zrnhost41522","uitype":"Click_Button"})j");
}

// Id 15 carries speed, size and download_time, and the speed's leading space is kept as given. The
// channel comes from installId, idfa from the machine guid, and download_game_version from
// targetGameVersion ("1_2_4"); system_type is "linux" with no value set for it.
TEST_F(RecordBuilderTest, DetailWithTransferFigures) {
  EXPECT_EQ(builder_.LauncherDetail("15", " 1.50M", "150.00M", "00:01:40"),
            R"j({"action_id":"15","channel":"gid-42","cpu":"Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz",)j"
            R"j("download_game_version":"1_2_4","download_time":"00:01:40","event_date":"2024-05-01",)j"
            R"j("event_time":"2024-05-01 13:45:09","game_id":"10064","game_version":"1_2_3",)j"
            R"j("idfa":"c73c4054-3bfd-4699-a3ac-7c4decac8bb1","language":"de","log_type":"tkrolepclauncherdetail",)j"
            R"j("size":"150.00M","speed":" 1.50M","system_type":"linux","system_ver":"6.1.0-18-amd64"})j");
}

// One action id, and whether speed, size and download_time are expected in its detail record.
struct DetailCase {
  std::string actionId;
  bool figures;
};

class DetailFiguresTest : public RecordBuilderTest, public ::testing::WithParamInterface<DetailCase> {};

// All three figures are passed as "0", so whether the members appear depends on the id alone, not
// on the values.
TEST_P(DetailFiguresTest, OnlyPauseAndFinishCarrySpeedSizeAndTime) {
  const Json::Value record = Parse(builder_.LauncherDetail(GetParam().actionId, "0", "0", "0"));
  EXPECT_EQ(record["action_id"].asString(), GetParam().actionId);
  for (const char* member : {"speed", "size", "download_time"}) {
    EXPECT_EQ(record.isMember(member), GetParam().figures) << member;
  }
}

// Only the exact texts "15", "17" and "22" carry the figures. "150" shows a prefix does not count,
// " 15" shows the id is not trimmed, and the empty id gets none.
INSTANTIATE_TEST_SUITE_P(Ids, DetailFiguresTest,
                         ::testing::Values(DetailCase{"15", true}, DetailCase{"17", true}, DetailCase{"22", true},
                                           DetailCase{"13", false}, DetailCase{"16", false},
                                           DetailCase{"150", false}, DetailCase{" 15", false},
                                           DetailCase{"", false}));

// Missing values still give the members, as empty strings, rather than leaving them out.
TEST_F(RecordBuilderTest, DetailWithoutInstallIdHasAnEmptyChannel) {
  source_.values.installId.clear();
  probes_.guid.clear();
  probes_.cpu.clear();
  const Json::Value record = Parse(builder_.LauncherDetail("13", "0", "0", "0"));
  EXPECT_EQ(record["channel"], "");
  EXPECT_EQ(record["idfa"], "");
  EXPECT_EQ(record["cpu"], "");
}

// The arguments are print_info, speed, size, action and step; "Pause" becomes action_type "pause".
// download_game_version here is remoteVersion ("1_2_5"), not the detail record's target version.
// The speed extremes come from the downloader with nothing measured, install_launcher_path is a
// JSON true, limit_speed is values.downloadSpeed, and the non-ASCII path is written raw.
TEST_F(RecordBuilderTest, LauncherRecordInFull) {
  source_.values.gamePath = "/home/jürgen/Zerathyn Game";
  EXPECT_EQ(builder_.Launcher("", " 1.50M", "20.00M", "Pause", ""),
            R"j({"action_type":"pause","download_game_version":"1_2_5","event_date":"2024-05-01",)j"
            R"j("event_time":"2024-05-01 13:45:09","game_id":"10064","game_version":"1_2_3",)j"
            R"j("highest_speed":" 0.00KB","install_game_path":"/home/jürgen/Zerathyn Game",)j"
            R"j("install_launcher_path":true,"ip":"192.168.1.20","language":"de","left_capacity":"12.50G",)j"
            R"j("limit_speed":"4096","log_type":"tkrolepclauncher","lowest_speed":"93.13G",)j"
            R"j("lowest_speed_location":"","pc_id":"zrnhost41522","print_info":"","size":"20.00M",)j"
            R"j("speed":" 1.50M","step":"","system":"Debian GNU/Linux 12 (bookworm)","system_language":"de"})j");
  // Free space is asked for the game's install path.
  EXPECT_EQ(probes_.freeSpacePath, "/home/jürgen/Zerathyn Game");
}

// With no IPv4 address the ip member is dropped, unlike the detail record's empty channel. Any
// step other than pre_install gives no if_install_play.
TEST_F(RecordBuilderTest, LauncherRecordWithoutIpv4LeavesIpOut) {
  probes_.ipv4.clear();
  probes_.freeSpace = " 0.00KB";  // the game's drive cannot be queried
  const Json::Value record = Parse(builder_.Launcher("", "", "", "", "install"));
  EXPECT_FALSE(record.isMember("ip"));
  // left_capacity passes on whatever text the free-space probe returns.
  EXPECT_EQ(record["left_capacity"], " 0.00KB");
  EXPECT_FALSE(record.isMember("if_install_play"));
}

// limit_speed follows values.downloadSpeed, set here to 100.
TEST_F(RecordBuilderTest, LauncherRecordEscapesQuotesAndKeepsTheLimitWhenTheCapIsOff) {
  source_.values.downloadSpeed = 100;
  const std::string wire = builder_.Launcher("line \"one\"\nzweite Zeile ß", "", "", "Exception", "");
  // The quotes and newline in print_info are escaped, while the UTF-8 "ß" stays raw.
  EXPECT_NE(wire.find(R"j("print_info":"line \"one\"\nzweite Zeile ß")j"), std::string::npos) << wire;
  EXPECT_NE(wire.find(R"j("limit_speed":"100")j"), std::string::npos);
  // The escaped newline keeps the whole record on one line.
  EXPECT_EQ(wire.find('\n'), std::string::npos);
}

// printInfoSent is the print_info expected on the wire, ifInstallPlay is the expected member (null
// when it must be absent), and gameProbes is how many GameRunning calls are expected.
struct PreInstallCase {
  const char* name;
  std::string step;
  std::string printInfo;
  bool newerPreDownload;
  bool gameRunning;
  const char* ifInstallPlay;  // null: member absent
  std::string printInfoSent;
  int gameProbes;
};

class PreInstallTest : public RecordBuilderTest, public ::testing::WithParamInterface<PreInstallCase> {};

// The step and print_info are passed through Launcher, with speed, size and action left empty.
TEST_P(PreInstallTest, IfInstallPlay) {
  const PreInstallCase& c = GetParam();
  source_.newerPreDownload = c.newerPreDownload;
  source_.gameRunning = c.gameRunning;
  const Json::Value record = Parse(builder_.Launcher(c.printInfo, "", "", "", c.step));
  if (c.ifInstallPlay == nullptr) {
    EXPECT_FALSE(record.isMember("if_install_play"));
  } else {
    EXPECT_EQ(record["if_install_play"], c.ifInstallPlay);
  }
  EXPECT_EQ(record["print_info"], c.printInfoSent);
  // The step is always sent lower-cased, whatever the table gives.
  EXPECT_EQ(record["step"], telemetry::AsciiLower(c.step));
  // GameRunning is counted by the source, which shows the game is only asked about when the answer
  // depends on it.
  EXPECT_EQ(source_.gameProbes, c.gameProbes);
}

// A step that lower-cases to exactly "pre_install" gets if_install_play. If print_info is exactly
// "rungame", it is "1" when a newer pre-download waits and "-1" otherwise, print_info is sent
// empty, and the game is not probed. For any other print_info, no waiting pre-download gives "-1"
// without probing; otherwise the game is probed, giving "1" when it runs and "0" when it is
// stopped. "RunGame" is kept as it is and counts as other text.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreInstallTest,
    ::testing::Values(
        PreInstallCase{"GameStartWithoutPreDownload", "pre_install", "rungame", false, true, "-1", "", 0},
        PreInstallCase{"GameStartWithNewerRelease", "pre_install", "rungame", true, false, "1", "", 0},
        PreInstallCase{"ConfirmWhileGameRuns", "pre_install", "", true, true, "1", "", 1},
        PreInstallCase{"ConfirmWithGameStopped", "pre_install", "", true, false, "0", "", 1},
        PreInstallCase{"CapitalStep", "PRE_INSTALL", "", false, false, "-1", "", 0},
        PreInstallCase{"RunGameIsCaseSensitive", "Pre_Install", "RunGame", true, false, "0", "RunGame", 1},
        PreInstallCase{"OtherStepKeepsRunGame", "install", "rungame", true, true, nullptr, "rungame", 0},
        PreInstallCase{"LongerStep", "pre_install_x", "", true, true, nullptr, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Empty autostart and close texts leave if_autostart and close_set out. The two speed limits are
// always sent, as strings, even when they are 0.
TEST_F(RecordBuilderTest, SettingsWithOnlyTheLanguageChanged) {
  EXPECT_EQ(builder_.Settings("", "", 0, 0),
            R"j({"event_date":"2024-05-01","event_time":"2024-05-01 13:45:09","game_id":"10064",)j"
            R"j("install_speed_limit":"0","language":"de","log_type":"tkrolepcstartersetting",)j"
            R"j("pc_id":"zrnhost41522","pre_install_speed_limit":"0"})j");
}

// "0" is a present value, so a member is left out only for empty text; -1 is sent as "-1".
TEST_F(RecordBuilderTest, SettingsWithAutostartAndClose) {
  const Json::Value record = Parse(builder_.Settings("0", "2", 2048, -1));
  EXPECT_EQ(record["if_autostart"], "0");
  EXPECT_EQ(record["close_set"], "2");
  EXPECT_EQ(record["install_speed_limit"], "2048");
  EXPECT_EQ(record["pre_install_speed_limit"], "-1");
}

// The last second of a year shows the date and the time are formatted from the same UTC instant
// with no rollover.
TEST_F(RecordBuilderTest, EventTimeIsUtc) {
  probes_.now = 1956527999;  // 2031-12-31 23:59:59 UTC
  const Json::Value record = Parse(builder_.UiClick("a", "b"));
  EXPECT_EQ(record["event_date"], "2031-12-31");
  EXPECT_EQ(record["event_time"], "2031-12-31 23:59:59");
}

}  // namespace
}  // namespace zrn::test
