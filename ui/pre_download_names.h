// Names the pre-download panel and its two windows share with the skin and
// with the game: layouts, window classes, control names, skin classes, text
// ids, the panel's pages and codes, and the game's messages and statuses.
#pragma once

#include <cstdint>

#include "platform/window_messages.h"

namespace zrn::ui {

// --- layouts of the four pages of `tab_predlc`, in page order
inline constexpr char kTabPreDlcNoneXml[] = "main/tab_predlc_none.xml";
inline constexpr char kTabPreDlcBeforeXml[] = "main/tab_predlc_before.xml";
inline constexpr char kTabPreDlcDownloadXml[] = "main/tab_predlc_download.xml";
inline constexpr char kTabPreDlcFinishXml[] = "main/tab_predlc_finish.xml";

// --- pages (2326 wParam) and codes (2326 lParam)
inline constexpr int kPreDlcPageNone = 0;
inline constexpr int kPreDlcPageBefore = 1;
inline constexpr int kPreDlcPageDownload = 2;
inline constexpr int kPreDlcPageFinish = 3;
inline constexpr int kPreDlcPageCount = 4;
inline constexpr int32_t kCodeChecking = 0;
inline constexpr int32_t kCodePaused = -1;
inline constexpr int32_t kCodeRedraw = -11;

// Statuses in 2527.
inline constexpr int64_t kGameStatusNone = 0;
inline constexpr int64_t kGameStatusOffered = 1;
inline constexpr int64_t kGameStatusPaused = 2;
inline constexpr int64_t kGameStatusRunning = 3;
inline constexpr int64_t kGameStatusComplete = 4;

// --- the pre-download state's phase while its files download
inline constexpr int32_t kPhaseDownloading = 4;

// --- windows
inline constexpr char kPreDlcFolder[] = "predlc";
inline constexpr char kPreDlcFormClass[] = "PreDlcForm";
inline constexpr char kPreDlcPopupClass[] = "PreDlcPopupForm";
inline constexpr char kPreDlcPopupFile[] = "popup_skin.xml";
// Gap between the popup and the main window's right edge and the panel's top.
inline constexpr int kPopupGap = 5;

// --- controls
inline constexpr char kCtrlButton[] = "btn_download_ctrl";
inline constexpr char kCtrlHint[] = "box_hint";
inline constexpr char kCtrlTitle[] = "text_title";
inline constexpr char kCtrlInfo[] = "text_info";
inline constexpr char kCtrlProgress[] = "progress";
inline constexpr char kCtrlSizeBox[] = "size_box";
inline constexpr char kCtrlSpaceBox[] = "space_box";
inline constexpr char kCtrlSizeTitle[] = "text_size_title";
inline constexpr char kCtrlSizeValue[] = "text_size_value";
inline constexpr char kCtrlSpaceTitle[] = "text_space_title";
inline constexpr char kCtrlSpaceValue[] = "text_space_value";
inline constexpr char kCtrlConfirm[] = "btn_confirm";
inline constexpr char kCtrlCancel[] = "btn_cancel";
inline constexpr char kCtrlClose[] = "btn_close";
inline constexpr char kCtrlDlcSize[] = "text_dlc_size";
inline constexpr char kCtrlDlcTime[] = "text_dlc_time";
inline constexpr char kCtrlDlcSpeed[] = "text_dlc_speed";

// --- skin classes
inline constexpr char kClassDownloadPreDlc[] = "btn_download_predlc";
inline constexpr char kClassContinuePreDlc[] = "btn_continue_predlc";
inline constexpr char kClassPausePreDlc[] = "btn_pause_predlc";
inline constexpr char kRussianButtonFont[] = "system_button_bold_24";

// --- text ids
inline constexpr char kTextPreDlcBefore[] = "STRING_PREDLC_BEFORE";
inline constexpr char kTextPreDlcDownload[] = "STRING_PREDLC_DOWNLOAD";
inline constexpr char kTextPreDlcPause[] = "STRING_PREDLC_PAUSE";
inline constexpr char kTextPreDlcFinish[] = "STRING_PREDLC_FINISH";
inline constexpr char kTextPreDlcContinue[] = "STRING_PREDLC_CONTINUE";
inline constexpr char kTextPreDlcSize[] = "STRING_PREDLC_WND_SIZE";
inline constexpr char kTextPreDlcSpace[] = "STRING_PREDLC_WND_SPACE";
inline constexpr char kTextCheckAsset[] = "STRING_CHECK_ASSET";
inline constexpr char kTextDlcOccupied[] = "STRING_ERROR_DLC_OCCUPIED";

// --- texts of the download page and the popup
inline constexpr size_t kPreDlcTextLimit = 63;
inline constexpr char kInitialSizeText[] = "(--/--)";
inline constexpr char kInitialTimeText[] = "--:--:--";
inline constexpr char kInitialSpeedText[] = "0KB/S";
inline constexpr char kPopupSizeText[] = "(0.00GB/0.00GB)";
inline constexpr char kPopupTimeText[] = "00:00:00";
inline constexpr char kPopupSpeedText[] = "0.00MB/S";
inline constexpr char kPreInstallStep[] = "pre_install";

}  // namespace zrn::ui
