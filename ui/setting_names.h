// Names the settings window shares with its skin ("setting/...") and with the
// main window: layout files, control names, text ids, telemetry words.
#pragma once

#include <cstdint>

#include "platform/window_messages.h"
#include "transfer/telemetry_actions.h"

namespace zrn::ui {

// The window's class name, the name by which the open settings window is looked up; the skin
// folder and file below name its layout.
inline constexpr char kSettingFormClass[] = "SettingForm";
inline constexpr char kSettingSkinFolder[] = "setting";
inline constexpr char kSettingSkinFile[] = "skin.xml";
// Layout of each tab label; TabLabel finds its `tab_name` text in it once loaded.
inline constexpr char kSettingTabLabelLayout[] = "setting/tab_label.xml";
// "setting/tab_page" + index + ".xml"
inline constexpr char kSettingTabPagePrefix[] = "setting/tab_page";
// Joined with the prefix around the page index: index 2 gives "setting/tab_page2.xml".
inline constexpr char kSettingTabPageSuffix[] = ".xml";
// One page each for general, game resources and version, in that order in the page list.
inline constexpr int kSettingPageCount = 3;

// Window controls.
inline constexpr char kCtlClose[] = "btn_close";
inline constexpr char kCtlCancel[] = "btn_cancel";
inline constexpr char kCtlConfirm[] = "btn_confirm";
inline constexpr char kCtlTabLabels[] = "setting_btns";
inline constexpr char kCtlPages[] = "setting_pages";
// Looked up once by TabLabel::Init; without it a label's text and highlight look cannot be set.
inline constexpr char kCtlTabName[] = "tab_name";
// The smaller button font that Russian texts need.
inline constexpr char kRussianButtonFont[] = "system_button_bold_18";

// General page.
inline constexpr char kCtlLanguageBox[] = "vbox_set_language";
// Each item added to this combo gets the class below and, as its data id, its index into the
// language table.
inline constexpr char kCtlLanguageCombo[] = "combo_set_language";
inline constexpr char kLanguageItemClass[] = "language_item";
inline constexpr char kCtlSpeedTip[] = "speed_tip";
// Both tips get their tooltip text ids from the general page, not from the skin.
inline constexpr char kCtlPredlcSpeedTip[] = "predlc_speed_tip";
inline constexpr char kCtlStartCheck[] = "checkbox_start";
inline constexpr char kCtlOptionTray[] = "option_trayicon";
inline constexpr char kCtlOptionExit[] = "option_exit";
// The download speed group's no-limit option, limit option and KB/s field, passed together to
// SpeedGroup::Bind.
inline constexpr char kCtlNoLimit[] = "option_nolimit_speed";
inline constexpr char kCtlLimit[] = "option_limit_speed";
inline constexpr char kCtlSpeed[] = "text_speed";
// The same three controls for the second speed cap, bound to predlcLimit and predlcSpeed.
inline constexpr char kCtlPredlcNoLimit[] = "predlc_option_nolimit_speed";
inline constexpr char kCtlPredlcLimit[] = "predlc_option_limit_speed";
inline constexpr char kCtlPredlcSpeed[] = "predlc_text_speed";
// Each of the three options stands for one PlayingMode: full speed, background, pause.
inline constexpr char kCtlPlayingFullSpeed[] = "option_playing_full";
inline constexpr char kCtlPlayingBackground[] = "option_playing_background";
inline constexpr char kCtlPlayingPause[] = "option_playing_pause";

// Resources page.
inline constexpr char kCtlLocalTip[] = "local_tip";
inline constexpr char kCtlRepairTip[] = "repair_tip";
// Shows the copy's game path and is rewritten when a valid folder is picked.
inline constexpr char kCtlGamePath[] = "text_game_path";
inline constexpr char kCtlFindGame[] = "btn_find_game";
inline constexpr char kCtlRepairGame[] = "btn_repair_game";

// Version page.
inline constexpr char kCtlLauncherUpdate[] = "btn_launcher_update";
inline constexpr char kCtlGameUpdate[] = "btn_game_update";
inline constexpr char kCtlAgreement[] = "btn_agreement";
inline constexpr char kCtlPrivacy[] = "btn_privacy";
inline constexpr char kCtlLauncherVersion[] = "label_launcher_version";
inline constexpr char kCtlGameVersion[] = "label_game_version";

// Text ids.
// The close option: to the tray, or (no tray host) minimise.
inline constexpr char kTextOptionTray[] = "STRING_SHUT_OPTION_TRAYICON";
// Chosen by the general page's Refresh when the host reports no tray.
inline constexpr char kTextOptionMinimizeNoTray[] = "STRING_SHUT_OPTION_MINIMIZE_NO_TRAY";
// Tooltip of the download speed tip; the next one belongs to the second cap.
inline constexpr char kTextDownloadLimitTip[] = "STRING_DOWNLOAD_LIMIT_TIP";
inline constexpr char kTextPredlcLimitTip[] = "STRING_PREDLC_LIMIT_TIP";
inline constexpr char kTextLocalTip[] = "STRING_RESOURCE_LOCAL_TIP";
inline constexpr char kTextRepairTip[] = "STRING_RESOURCE_REPAIR_TIP";
inline constexpr char kTextSelectPath[] = "STRING_SELECT_PATH";
// Title, content and button of the notice shown when a picked folder does not hold the game.
inline constexpr char kTextErrorNotice[] = "STRING_ERROR_NOTICE";
inline constexpr char kTextInvalidGamePath[] = "STRING_ERROR_INVALID_GAME_PATH";
inline constexpr char kTextConfirm[] = "STRING_CONFIRM";
// Filled with one argument, the version text, for both version labels.
inline constexpr char kTextVersionLabel[] = "STRING_VERSION_LABEL";

// Link keys of the common configuration.
inline constexpr char kLinkService[] = "Service";
// The version page hands these keys to the host's OpenLink.
inline constexpr char kLinkPrivacy[] = "Privacy";

// Telemetry.
inline constexpr char kClickTypeSetting[] = "setting_button";
// Sent with the setting click type when a valid game folder is stored; the next when repair
// starts.
inline constexpr char kClickGamePath[] = "game_path";
inline constexpr char kClickRepair[] = "click_repair";
// Attribution events sent when the launcher or game update button is pressed.
inline constexpr char kAttributionUpdateLauncher[] = "click_launch_update_launcher";
inline constexpr char kAttributionUpdateGame[] = "click_launch_update_game";

}  // namespace zrn::ui
