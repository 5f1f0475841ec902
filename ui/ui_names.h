// Names the launcher's windows share with the skin and with the rest of the
// launcher: window classes, skin files, control names and text ids (message
// numbers: platform/window_messages.h).
#pragma once

#include <cstdint>

#include "platform/window_messages.h"

namespace zrn::ui {

// --- windows
inline constexpr char kMainFormClass[] = "Launcher";
inline constexpr char kMainSkinFolder[] = "main";
inline constexpr char kSkinFile[] = "skin.xml";
inline constexpr char kSettingFormClass[] = "SettingForm";
inline constexpr char kMsgBoxClass[] = "MsgBox";
inline constexpr char kMsgBoxFolder[] = "msgbox";
inline constexpr char kOptionsBoxClass[] = "OptionsBox";
inline constexpr char kOptionsBoxFolder[] = "optionsbox";
inline constexpr char kSetupPathClass[] = "SetupPathForm";
inline constexpr char kSetupPathFolder[] = "setup";
inline constexpr char kBrowserControlKind[] = "CefControl";
inline constexpr char kTrayIconId[] = "zerathyn-launcher";
// Title strips: most windows' caption label, and the message box's.
inline constexpr char kCtlWindowCaption[] = "wnd_title";
inline constexpr char kCtlMessageCaption[] = "title";
// The main window's notice that releases are taken unsigned.
inline constexpr char kCtlUnsignedNotice[] = "text_unsigned_notice";
inline constexpr char kAppIconFile[] = "main/app_icon.png";

// --- asset pages
inline constexpr char kTabAssetNoneXml[] = "main/tab_asset_none.xml";
inline constexpr char kTabAssetSetupXml[] = "main/tab_asset_setup.xml";
inline constexpr char kTabAssetDownloadXml[] = "main/tab_asset_download.xml";
inline constexpr char kTabAssetCheckXml[] = "main/tab_asset_check.xml";
inline constexpr int kPageNone = 0;
inline constexpr int kPageSetup = 1;
inline constexpr int kPageDownload = 2;
inline constexpr int kPageCheck = 3;

// --- skin classes
inline constexpr char kClassPause[] = "btn_pause";
inline constexpr char kClassContinue[] = "btn_continue";
inline constexpr char kClassRadio[] = "btn_radio";
inline constexpr char kColorRed[] = "red";
inline constexpr char kColorGray[] = "graya2";

// --- text ids
inline constexpr char kTextGameTitle[] = "STRING_GAME_TITLE";
inline constexpr char kTextProductName[] = "STRING_PRODUCT_NAME";
inline constexpr char kTextGetGame[] = "STRING_GET_GAME";
inline constexpr char kTextStartGame[] = "STRING_START_GAME";
inline constexpr char kTextUpdateGame[] = "STRING_UPDATE_GAME";
inline constexpr char kTextContinue[] = "STRING_DOWNLOAD_CONTINUE";
inline constexpr char kTextPaused[] = "STRING_DLC_PAUSED";
inline constexpr char kTextSetPath[] = "STRING_SET_PATH";
inline constexpr char kTextSelectPath[] = "STRING_SELECT_PATH";
inline constexpr char kTextDownloadAsset[] = "STRING_DOWNLOAD_ASSET";
inline constexpr char kTextDownloadLauncher[] = "STRING_DOWNLOAD_LAUNCHER";
inline constexpr char kTextDownloadSpeed[] = "STRING_DOWNLOAD_SPEED";
inline constexpr char kTextDownloadTime[] = "STRING_DOWNLOAD_TIME";
inline constexpr char kTextWaiting[] = "STRING_RESOURCE_WAITING";
inline constexpr char kTextNotice[] = "STRING_NOTICE";
inline constexpr char kTextErrorNotice[] = "STRING_ERROR_NOTICE";
inline constexpr char kTextInvalidDiskSpace[] = "STRING_ERROR_INVALID_DISKSPACE";
inline constexpr char kTextNeedSpace[] = "STRING_INSTALL_NEED_SPACE";
inline constexpr char kTextFreeSpace[] = "STRING_INSTALL_FREE_SPACE";
inline constexpr char kTextConfirm[] = "STRING_CONFIRM";
inline constexpr char kTextCancel[] = "STRING_CANCEL";
inline constexpr char kTextCloseConfirm[] = "STRING_CLOSE_CONFIRM_FOR_DOWNLOAD";
inline constexpr char kTextShutNotice[] = "STRING_SHUT_OPTION_NOTICE";
inline constexpr char kTextShutTray[] = "STRING_SHUT_OPTION_TRAYICON";
inline constexpr char kTextShutExit[] = "STRING_SHUT_OPTION_EXIT";
inline constexpr char kTextTrayOpen[] = "STRING_NOTIFYTRAY_OPEN";
inline constexpr char kTextPageOffline[] = "STRING_PAGE_OFFLINE";
inline constexpr char kTextUnsignedNotice[] = "STRING_UNSIGNED_NOTICE";
inline constexpr char kTextTrayExit[] = "STRING_NOTIFYTRAY_EXIT";
inline constexpr char kShutdownGroup[] = "shutdown_options";

// --- telemetry
inline constexpr char kClickButton[] = "click_button";
inline constexpr char kClickCommunity[] = "community";
inline constexpr char kForumPrefix[] = "Forum_";

// The game folder's name inside the folder the player picks.
inline constexpr char kGameFolderName[] = "Zerathyn Game";
// The install needs this much free space; less shows the free space in red.
inline constexpr int64_t kNeededBytes = 8LL << 30;

}  // namespace zrn::ui
