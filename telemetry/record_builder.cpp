/*
 * Turns a snapshot of the launcher's values, the system probes and the Downloader's speed
 * statistics into wire-ready collector records and the attribution query. Each public method takes
 * TelemetrySource::Values() once, so all fields of one record come from the same snapshot.
 * CommonRecord supplies the shared header members, and WireJson serialises the result.
 * AttributionQuery instead appends percent-encoded name=value pairs to a query string.
 */
#include "telemetry/record_builder.h"

#include <json/json.h>

#include <algorithm>
#include <iterator>

#include "telemetry/record_text.h"
#include "telemetry/telemetry_names.h"
#include "transfer/downloader.h"
#include "transfer/size_text.h"

namespace zrn::telemetry {

namespace {

// Compares by content, so any std::string equal to one of the listed names matches.
template <size_t N>
bool IsOneOf(const std::string& text, const char* const (&names)[N]) {
  return std::any_of(std::begin(names), std::end(names), [&](const char* name) { return text == name; });
}

// Appends name=value& with the value percent-encoded.
void AppendParameter(std::string* query, const char* name, const std::string& value) {
  *query += name;
  *query += '=';
  *query += PercentEncode(value);
  *query += '&';
}

}  // namespace

Json::Value RecordBuilder::CommonRecord(const char* logType) {
  Json::Value record(Json::objectValue);
  std::string date;
  std::string dateTime;
  // The time comes from the probes rather than the system clock directly, so an overriding probe
  // can fix the event date and time.
  UtcEventStamp(probes_.NowSeconds(), &date, &dateTime);
  record[kLogType] = logType;
  record[kGameIdMember] = kGameId;
  record[kEventDate] = date;
  record[kEventTime] = dateTime;
  return record;
}

std::string RecordBuilder::UiClick(const std::string& uitype, const std::string& action) {
  Json::Value record = CommonRecord(kLogUiClick);
  record[kPcId] = probes_.MachineId();
  record[kUiType] = uitype;
  // Only the action is lower-cased; the UI type is sent as given.
  record[kAction] = AsciiLower(action);
  return WireJson(record);
}

std::string RecordBuilder::LauncherDetail(const std::string& actionId, const std::string& speed,
                                          const std::string& size, const std::string& downloadTime) {
  const TelemetryValues values = source_.Values();
  Json::Value record = CommonRecord(kLogLauncherDetail);
  record[kIdfa] = probes_.ReadMachineGuid();
  record[kChannel] = values.installId;
  record[kGameVersion] = values.localGameVersion;
  record[kDownloadGameVersion] = values.targetGameVersion;
  record[kLanguage] = values.languageCode;
  record[kCpu] = probes_.CpuName();
  record[kSystemTypeMember] = kSystemType;
  record[kSystemVer] = probes_.OsVersionText();
  record[kActionId] = actionId;
  // Other action ids carry no speed, size or download time members at all, not even empty ones.
  if (IsOneOf(actionId, kActionsWithFigures)) {
    record[kSpeed] = speed;
    record[kSize] = size;
    record[kDownloadTime] = downloadTime;
  }
  return WireJson(record);
}

// "-1" means no newer pre-download is waiting. Otherwise the result is "1" when the game is
// starting or already running, else "0".
std::string RecordBuilder::InstallPlayText(bool gameStart) {
  if (!source_.NewerPreDownloadWaiting()) return "-1";
  // The game-running probe only matters when this is not the game start itself.
  return gameStart || source_.GameRunning() ? "1" : "0";
}

std::string RecordBuilder::Launcher(const std::string& printInfo, const std::string& speed,
                                    const std::string& size, const std::string& actionType,
                                    const std::string& step) {
  const TelemetryValues values = source_.Values();
  // Lower-casing before the comparison lets "Pre_Install" and "PRE_INSTALL" also count as the
  // pre-install step.
  const std::string lowerStep = AsciiLower(step);
  const bool preInstall = lowerStep == kStepPreInstall;
  // A game start requires both the pre-install step and the run-game print info. Its print info is
  // then sent empty.
  const bool gameStart = preInstall && printInfo == kPrintInfoRunGame;

  Json::Value record = CommonRecord(kLogLauncher);
  record[kPcId] = probes_.MachineId();
  record[kActionType] = AsciiLower(actionType);
  record[kStep] = lowerStep;
  record[kLanguage] = values.languageCode;
  record[kInstallGamePath] = values.gamePath;
  // The collector has always received true here; keep its type.
  record[kInstallLauncherPath] = true;
  record[kSpeed] = speed;
  // The speed limit goes out as decimal text rather than a JSON number.
  record[kLimitSpeed] = std::to_string(values.downloadSpeed);
  record[kSize] = size;
  std::string address;
  // The ip member is left out entirely when no local IPv4 address is found.
  if (probes_.FirstLocalIpv4(&address)) record[kIp] = address;
  record[kSystemLanguage] = values.uiLanguageCode;
  record[kSystem] = probes_.OsProductName();
  record[kLowestSpeed] = FormatSizeText(downloader_.lowestSpeed());
  record[kHighestSpeed] = FormatSizeText(downloader_.highestSpeed());
  record[kLowestSpeedLocation] = downloader_.lowestSpeedLocation();
  record[kGameVersion] = values.localGameVersion;
  // This record reports the remote version, while LauncherDetail reports the target game version
  // under the same member name.
  record[kDownloadGameVersion] = values.remoteVersion;
  record[kLeftCapacity] = probes_.FreeSpaceText(values.gamePath);
  // Only pre-install records carry the install-play member, so InstallPlayText and its
  // game-running probe run only for them.
  if (preInstall) record[kIfInstallPlay] = InstallPlayText(gameStart);
  record[kPrintInfo] = gameStart ? std::string() : printInfo;
  return WireJson(record);
}

std::string RecordBuilder::Settings(const std::string& autoStart, const std::string& close, int32_t installSpeed,
                                    int32_t preInstallSpeed) {
  const TelemetryValues values = source_.Values();
  Json::Value record = CommonRecord(kLogSettings);
  record[kPcId] = probes_.MachineId();
  record[kLanguage] = values.languageCode;
  if (!autoStart.empty()) record[kIfAutostart] = autoStart;
  if (!close.empty()) record[kCloseSet] = close;
  record[kInstallSpeedLimit] = std::to_string(installSpeed);
  record[kPreInstallSpeedLimit] = std::to_string(preInstallSpeed);
  return WireJson(record);
}

std::string RecordBuilder::AttributionQuery(const std::string& eventName, const std::string& value1,
                                            const std::string& value2, const std::string& value3) {
  const TelemetryValues values = source_.Values();
  // Every AppendParameter leaves a trailing "&", so the next piece can be added directly.
  // kQueryStore is appended raw between parameters.
  std::string query = kQueryStart;
  AppendParameter(&query, kUuid, probes_.ReadMachineGuid());
  AppendParameter(&query, kGid, values.installId);
  AppendParameter(&query, kAppVersion, values.localGameVersion);
  AppendParameter(&query, kAppId, kPackageId);
  AppendParameter(&query, kAppName, kPackageId);
  AppendParameter(&query, kPackageName, kPackageId);
  AppendParameter(&query, kCreatedAt, std::to_string(probes_.NowSeconds()));
  query += kQueryStore;
  AppendParameter(&query, kGameIdMember, kGameId);
  std::string address;
  if (probes_.FirstLocalIpv4(&address)) AppendParameter(&query, kIpAddress, address);
  AppendParameter(&query, kLanguage, values.languageCode);
  AppendParameter(&query, kOsVersion, probes_.OsVersionText());
  AppendParameter(&query, kEventName, eventName);
  // The three values are sent only for the listed event names; other events omit those parameters.
  if (IsOneOf(eventName, kEventsWithFigures)) {
    AppendParameter(&query, kEventValue1, value1);
    AppendParameter(&query, kEventValue2, value2);
    AppendParameter(&query, kEventValue3, value3);
  }
  // The CPU type is written last and without "&", which keeps the query from ending in "&".
  query += kCpuType;
  query += '=';
  query += PercentEncode(probes_.CpuName());
  return query;
}

}  // namespace zrn::telemetry
