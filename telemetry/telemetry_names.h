// Names and fixed values of the telemetry records and the install-attribution
// query, as the collector and the attribution service know them.
#pragma once

#include <cstddef>

#include "transfer/telemetry_actions.h"

namespace zrn::telemetry {

inline constexpr char kGameId[] = "10064";
inline constexpr char kPackageId[] = "com.tallowmere.keld.pc.int";
// "system_type" of detail records: this build runs on Linux.
inline constexpr char kSystemType[] = "linux";

// "log_type" of the four records.
inline constexpr char kLogUiClick[] = "tkrolepcstarteruiclick";
inline constexpr char kLogLauncherDetail[] = "tkrolepclauncherdetail";
inline constexpr char kLogLauncher[] = "tkrolepclauncher";
inline constexpr char kLogSettings[] = "tkrolepcstartersetting";

// Record members.
inline constexpr char kLogType[] = "log_type";
inline constexpr char kGameIdMember[] = "game_id";
inline constexpr char kEventDate[] = "event_date";
inline constexpr char kEventTime[] = "event_time";
inline constexpr char kPcId[] = "pc_id";
inline constexpr char kUiType[] = "uitype";
inline constexpr char kAction[] = "action";
inline constexpr char kIdfa[] = "idfa";
inline constexpr char kChannel[] = "channel";
inline constexpr char kGameVersion[] = "game_version";
inline constexpr char kDownloadGameVersion[] = "download_game_version";
inline constexpr char kLanguage[] = "language";
inline constexpr char kCpu[] = "cpu";
inline constexpr char kSystemTypeMember[] = "system_type";
inline constexpr char kSystemVer[] = "system_ver";
inline constexpr char kActionId[] = "action_id";
inline constexpr char kSpeed[] = "speed";
inline constexpr char kSize[] = "size";
inline constexpr char kDownloadTime[] = "download_time";
inline constexpr char kActionType[] = "action_type";
inline constexpr char kStep[] = "step";
inline constexpr char kInstallGamePath[] = "install_game_path";
inline constexpr char kInstallLauncherPath[] = "install_launcher_path";
inline constexpr char kLimitSpeed[] = "limit_speed";
inline constexpr char kIp[] = "ip";
inline constexpr char kSystemLanguage[] = "system_language";
inline constexpr char kSystem[] = "system";
inline constexpr char kLowestSpeed[] = "lowest_speed";
inline constexpr char kHighestSpeed[] = "highest_speed";
inline constexpr char kLowestSpeedLocation[] = "lowest_speed_location";
inline constexpr char kLeftCapacity[] = "left_capacity";
inline constexpr char kIfInstallPlay[] = "if_install_play";
inline constexpr char kPrintInfo[] = "print_info";
inline constexpr char kIfAutostart[] = "if_autostart";
inline constexpr char kCloseSet[] = "close_set";
inline constexpr char kInstallSpeedLimit[] = "install_speed_limit";
inline constexpr char kPreInstallSpeedLimit[] = "pre_install_speed_limit";

// The launcher record's pre-install check.
inline constexpr char kStepPreInstall[] = "pre_install";
inline constexpr char kPrintInfoRunGame[] = "rungame";

// Attribution query.
inline constexpr char kQueryStart[] = "activity_kind=pc_starter&";
inline constexpr char kQueryStore[] = "store=pc&";
inline constexpr char kUuid[] = "uuid";
inline constexpr char kGid[] = "gid";
inline constexpr char kAppVersion[] = "app_version";
inline constexpr char kAppId[] = "app_id";
inline constexpr char kAppName[] = "app_name";
inline constexpr char kPackageName[] = "package_name";
inline constexpr char kCreatedAt[] = "created_at";
inline constexpr char kIpAddress[] = "ip_address";
inline constexpr char kOsVersion[] = "os_version";
inline constexpr char kEventName[] = "event_name";
inline constexpr char kEventValue1[] = "event_value1";
inline constexpr char kEventValue2[] = "event_value2";
inline constexpr char kEventValue3[] = "event_value3";
inline constexpr char kCpuType[] = "cpu_type";
// Events that carry the transfer figures as event values.
inline constexpr const char* kEventsWithFigures[] = {"click_launch_pause_game", "download_game_finish",
                                                     "update_game_finish"};

// Longest text a registry-style probe gives (a buffer of 260 bytes with its
// terminating zero); longer values read as empty.
inline constexpr size_t kProbeTextLimit = 259;

}  // namespace zrn::telemetry
