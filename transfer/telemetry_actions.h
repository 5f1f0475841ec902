// The one catalog of telemetry action ids: the "action_id" of every
// launcher-detail record, with when it is sent. Nobody else spells these ids.
// Here, in the lowest layer that reports one (the transfer engine's pause
// and resume), so that every reporter above can include it. Constants only;
// any thread.
#pragma once

namespace zrn {

// The main window has been set up, once per start.
inline constexpr char kActionStartOpen[] = "13";
// A first installation is requested (game button or install-path dialog).
inline constexpr char kActionInstall[] = "14";
// The pause toggle paused the transfers (with speed, size and duration).
inline constexpr char kActionPause[] = "15";
// Downloading continues: the game button or the pause toggle's resume.
inline constexpr char kActionContinue[] = "16";
// Every file of a first installation downloaded (with speed, size and duration).
inline constexpr char kActionDownloadFinish[] = "17";
// The game button starts the game.
inline constexpr char kActionPlay[] = "18";
// The game button or the settings window updates the game.
inline constexpr char kActionUpdateGame[] = "20";
// The settings window updates the launcher.
inline constexpr char kActionUpdateLauncher[] = "21";
// Every file of an update downloaded (with speed, size and duration).
inline constexpr char kActionUpdateFinish[] = "22";

// The actions whose detail record carries "speed", "size" and "download_time".
inline constexpr const char* kActionsWithFigures[] = {kActionPause, kActionDownloadFinish, kActionUpdateFinish};

}  // namespace zrn
