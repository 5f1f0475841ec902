// Names and numbers of the update state machine as the servers, the game, the
// UI and earlier launchers know them: version keys, map and list files,
// server paths, window messages, texts and type numbers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window_messages.h"
#include "transfer/telemetry_actions.h"

namespace zrn::states {

// Type numbers of the states; they are also the tags of their transfers.
inline constexpr int32_t kTypeNone = -1;
inline constexpr int32_t kTypePrepare = 1;
inline constexpr int32_t kTypeRequestRemote = 2;
inline constexpr int32_t kTypeCheckVersion = 3;
inline constexpr int32_t kTypeRequestPatch = 4;
inline constexpr int32_t kTypeDownloadFiles = 5;
inline constexpr int32_t kTypeApplyUpdate = 6;
inline constexpr int32_t kTypeEnterGame = 7;
inline constexpr int32_t kTypeException = 8;
inline constexpr int32_t kTypePreDownload = 9;

// A state type's name as the trace log shows it ("Prepare"); "None" for none.
[[nodiscard]] constexpr const char* StateTypeName(int32_t type) {
  switch (type) {
    case kTypePrepare: return "Prepare";
    case kTypeRequestRemote: return "RequestRemote";
    case kTypeCheckVersion: return "CheckVersion";
    case kTypeRequestPatch: return "RequestPatch";
    case kTypeDownloadFiles: return "DownloadFiles";
    case kTypeApplyUpdate: return "ApplyUpdate";
    case kTypeEnterGame: return "EnterGame";
    case kTypeException: return "Exception";
    case kTypePreDownload: return "PreDownload";
    default: return "None";
  }
}

// Modes of a chain.
inline constexpr int32_t kLauncherMode = 0;
inline constexpr int32_t kGameMode = 1;

// `result` of a state.
inline constexpr int32_t kWorking = 0;
inline constexpr int32_t kDone = 1;
inline constexpr int32_t kFailed = -1;

// Version keys of the context's maps.
inline constexpr char kLauncherPatchKey[] = "_launcher_patch_version_";
inline constexpr char kLocalLauncherKey[] = "_local_launcher_version_";
inline constexpr char kRemoteLauncherKey[] = "_remote_launcher_version_";
inline constexpr char kUpdateLauncherKey[] = "_update_launcher_version_";
inline constexpr char kGamePatchKey[] = "_game_patch_version_";
inline constexpr char kLocalGameKey[] = "_local_game_version_";
inline constexpr char kRemoteGameKey[] = "_remote_game_version_";
inline constexpr char kUpdateGameKey[] = "_update_game_version_";
inline constexpr char kPreDownloadPatchKey[] = "_predownload_patch_version_";
inline constexpr char kLocalPreDownloadKey[] = "_local_predownload_version_";
inline constexpr char kRemotePreDownloadKey[] = "_remote_predownload_version_";
inline constexpr char kUpdatePreDownloadKey[] = "_update_predownload_version_";
inline constexpr const char* kAllVersionKeys[] = {
    kLauncherPatchKey, kLocalLauncherKey, kRemoteLauncherKey, kUpdateLauncherKey,
    kGamePatchKey,     kLocalGameKey,     kRemoteGameKey,     kUpdateGameKey,
    kPreDownloadPatchKey, kLocalPreDownloadKey, kRemotePreDownloadKey, kUpdatePreDownloadKey};

// Version map files and the entry that is no file.
inline constexpr char kGameMapFile[] = "version_map.txt";
inline constexpr char kTmpGameMapFile[] = "tmp_version_map.txt";
inline constexpr char kLauncherMapFile[] = "launcher_version_map.txt";
inline constexpr char kTmpLauncherMapFile[] = "tmp_launcher_version_map.txt";
inline constexpr char kPreDownloadMapFile[] = "predownload_version_map.txt";
inline constexpr char kTmpPreDownloadMapFile[] = "tmp_predownload_version_map.txt";
inline constexpr char kVersionEntry[] = "version";
inline constexpr char kListMember[] = "list";
inline constexpr char kDefaultLauncherVersion[] = "1.0.0";

// Files of the update folder.
inline constexpr char kApplyListFile[] = "apply_list.txt";
inline constexpr char kCefUpdateFile[] = "cef_update.txt";
inline constexpr char kFontUpdateFile[] = "font_update.txt";
// Names whose patched result did not match the server's map: fetched whole
// next time. One list per mode, so one chain's success never clears the other's.
inline constexpr char kPatchRefusedFile[] = "patch_refused.txt";
inline constexpr char kLauncherPatchRefusedFile[] = "launcher_patch_refused.txt";
inline constexpr char kResponseFile[] = "response.txt";
inline constexpr char kResumeSuffix[] = ".cfg";
inline constexpr char kPatchSuffix[] = ".patch";
// The pre-download folder inside the update folder.
inline constexpr char kPreDownloadSubfolder[] = "predownload";

// Files of the launcher and game folders.
inline constexpr char kLauncherExe[] = "launcher.exe";
inline constexpr char kResourcesZip[] = "resources.zip";
inline constexpr char kTransToGameFile[] = "TransToGame";
inline constexpr char kInstallIdFile[] = "gid.txt";
inline constexpr char kGameSaveFolder[] = "save";
inline constexpr char kUnityResources[] = "ZERATHYN_Data/Resources/unity_default_resources";
inline constexpr char kUnityResourcesSpaced[] = "ZERATHYN_Data/Resources/unity default resources";
inline constexpr char kCefPrefix[] = "cef";
inline constexpr char kFontSuffix[] = ".ttf";
inline constexpr char kCefFolder[] = "cef";
// The launcher's copies of its skin and icon, read from the update folder.
inline constexpr char kSkinCopyFile[] = "tmp_resources.zip";
inline constexpr char kIconCopyFile[] = "launcher_icon.png";
// An executable update that waits for the replace run while a patch builds on it.
inline constexpr char kWaitingSuffix[] = ".waiting";
// Where game entries wait whose own name the update folder cannot hold.
inline constexpr char kRelocatedFolder[] = "relocated_entries";
// Top-level names of the update folder that belong to the launcher (besides
// its browser files "cef..." and fonts "*.ttf").
inline constexpr const char* kLauncherUpdateFiles[] = {
    kLauncherExe,      kResourcesZip,    kSkinCopyFile,     kIconCopyFile,         kApplyListFile,
    kCefUpdateFile,    kFontUpdateFile,  kPatchRefusedFile, kLauncherPatchRefusedFile,
    kPreDownloadSubfolder, kRelocatedFolder};
// Hashed, in this order, when the launcher's map is missing (then "cef/...").
inline constexpr const char* kLauncherHashedFiles[] = {
    "resources.zip", "SourceHanSansCNRegular.ttf", "SourceHanSansCNBold.ttf", "Quadrat-Serial-Regular.ttf",
    "quadrat-serial-boldXXX.ttf"};  // sic: kept as the system spells it
// Working folders skipped when a game folder is hashed.
inline constexpr const char* kSkippedGameFolders[] = {"save", "update", "exception", "cef_temp"};

// Server paths.
inline constexpr char kGatePathPrefix[] = "get/urls?key=";
inline constexpr char kGateDefaultKeyPrefix[] = "WIN10_";
inline constexpr char kGateUdid[] = "&udid=";
inline constexpr char kGateQa[] = "&is_qa=true";
inline constexpr char kPatchFolder[] = "patchs";  // sic: kept as the system spells it
inline constexpr char kPatchListFile[] = "patch_list.txt";

// Gate answer members.
inline constexpr char kDlcAddr[] = "DlcAddr";
inline constexpr char kCdn[] = "CDN";
inline constexpr char kOthers[] = "Others";
inline constexpr char kPatchOption[] = "PatchOption";
inline constexpr char kUseWebExtraParam[] = "UseWebExtraParam";
inline constexpr char kPreDlcCheck[] = "PreDlcCheck";
inline constexpr char kTransToGame[] = "TransToGame";
inline constexpr char kActivityAddr[] = "ActivityAddr";
inline constexpr char kForceUpdateLauncher[] = "ForceUpdateLauncher";
inline constexpr char kPreDlcAddr[] = "PreDlcAddr";

// Pages of the pre-download panel (2326 wParam) and the statuses the game is
// told (2527 lParam).
inline constexpr int64_t kPagePreDownloadNone = 0;
inline constexpr int64_t kPagePreDownloadOffer = 1;
inline constexpr int64_t kPagePreDownloadRunning = 2;
inline constexpr int64_t kPagePreDownloadFinished = 3;
// Codes of the downloading page: still checking, files downloading.
inline constexpr int64_t kCodePreDownloadChecking = 0;
inline constexpr int64_t kCodePreDownloadFiles = 1;
inline constexpr int64_t kGamePreDownloadRunning = 3;
inline constexpr int64_t kGamePreDownloadComplete = 4;

// Texts of failures.
inline constexpr char kRequestFailed[] = "Request Failed:";
inline constexpr char kParseFailed[] = "Parse Failed:";
inline constexpr char kInvalidDlcAddr[] = "Invalid DlcAddr";
inline constexpr char kLoadFailed[] = "Load Failed:";
inline constexpr char kApplyFailed[] = "Apply Failed";
inline constexpr char kUnsafeName[] = "Unsafe file name:";
inline constexpr char kEntryWithoutMd5[] = "Map entry without MD5:";
inline constexpr char kNotALauncherFile[] = "Not a launcher file:";
inline constexpr char kWriteFailed[] = "Write Failed:";
inline constexpr char kSavedToFile[] = "The information has been saved to file:exception/response.txt";
inline constexpr size_t kLongAnswer = 128;
inline constexpr int32_t kInMemoryPatchCode = 10000;
// Failure code of a patched file whose MD5 is not the server's.
inline constexpr int32_t kPatchedMd5Code = 10001;
// Failure code of a patch cut off by the user's exit: it is applied again next start.
inline constexpr int32_t kPatchInterruptedCode = 10002;
// Failure code of a patch whose new file this machine could not write (full
// disk): the patch is kept and applied again next start.
inline constexpr int32_t kPatchWriteFailedCode = 10003;

// Texts of pre-download failures.
inline constexpr char kPreDlcRequest[] = "PreDlc Request:";
inline constexpr char kPreDlcFailed[] = " Failed:";
inline constexpr char kPreDlcUnknown[] = " Failed: unknown";
inline constexpr char kPreDlcGateFailed[] = "PreDlc parse gate dlcAddr Failed:";
inline constexpr char kGetDlcAddrFailed[] = "Get DlcAddr failed";
inline constexpr char kEmptyAnswer[] = "empty answer";
inline constexpr char kPreDlcRemoteFailed[] = "PreDlc parse remote Failed: :";
inline constexpr char kPreDlcCheckFailed[] = "PreDlc check failed:";
inline constexpr char kPreDlcBadVersion[] = "PreDlc invalid version:";
inline constexpr char kPreDlcBadMd5[] = "PreDlc invalid md5:";
inline constexpr char kPreDlcLoadFailed[] = "PreDlc load local map failed:";
inline constexpr char kPreDlcWriteFailed[] = "PreDlc write failed:";

// String ids.
inline constexpr char kStrErrorNotice[] = "STRING_ERROR_NOTICE";
inline constexpr char kStrErrorUpdate[] = "STRING_ERROR_UPDATE";
inline constexpr char kStrErrorPlainHttp[] = "STRING_ERROR_PLAIN_HTTP";
inline constexpr char kStrNeedDiskSpace[] = "STRING_ERROR_NEED_DISKSPACE";
inline constexpr char kStrCancel[] = "STRING_CANCEL";
inline constexpr char kStrRetry[] = "STRING_ERROR_RETRY";
inline constexpr char kStrConfirm[] = "STRING_CONFIRM";
inline constexpr char kStrDlcClose[] = "STRING_ERROR_DLC_CLOSE";
inline constexpr char kStrDlcOutdated[] = "STRING_ERROR_DLC_OUTDATED";
inline constexpr char kStrDlcLast[] = "STRING_ERROR_DLC_LAST";
inline constexpr char kStrDlcFirst[] = "STRING_ERROR_DLC_FIRST";
inline constexpr char kStrUpdateNotice[] = "STRING_UPDATE_NOTICE";
inline constexpr char kStrUpdateLauncher[] = "STRING_UPDATE_LAUNCHER";
inline constexpr char kStrCheckGameFailed[] = "STRING_ERROR_CHECK_GAME_FAILED";

// Telemetry texts.
inline constexpr char kEventException[] = "exception";
inline constexpr char kEventRunGame[] = "rungame";
inline constexpr char kStepPreInstall[] = "pre_install";
inline constexpr char kReportDone[] = "done";
inline constexpr char kEventDownloadFinish[] = "download_game_finish";
inline constexpr char kEventUpdateFinish[] = "update_game_finish";

// Timers of the game-entry state, in milliseconds.
inline constexpr int32_t kDefaultRefreshMs = 28800000;
inline constexpr int32_t kDefaultRecheckMs = 43200000;
inline constexpr int32_t kDefaultPollBaseMs = 1800000;
inline constexpr int32_t kPollExtraMs = 60000;
inline constexpr int32_t kMinuteMs = 60000;
inline constexpr uint32_t kTickModulus = 2147483647;
// Game-mode apply slice.
inline constexpr uint32_t kApplySliceMs = 1000;

}  // namespace zrn::states
