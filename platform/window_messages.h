// The one catalog of window messages: every number the launcher, its
// windows, the game and the test stand-ins send each other, with its name,
// its direction and its parameters (wParam, lParam). Nobody else spells these
// numbers. Also the names through which other processes find the main window
// (the window registry carries messages between processes). Constants only;
// any thread.
#pragma once

#include <cstdint>

namespace zrn {

// The main window's class name and title.
inline constexpr char kMainWindowClass[] = "Launcher";
// Property of the main window holding its own handle; also the name of the
// single-instance lock.
inline constexpr char kMainWindowProperty[] = "_ZRN_LAUNCHER_";
// Property of a window telling whether it is shown (1) or hidden (0).
inline constexpr char kVisibleProperty[] = "visible";

// --- system messages, numbered as on Windows
// Any sender -> a window: close it (0, 0).
inline constexpr uint32_t kMsgClose = 16;  // WM_CLOSE
// Registry -> a window: restore and raise it, then its topmost open dialog
// (the stand-in for a foreground switch, which only the owning process can do
// on Linux) (0, 0).
inline constexpr uint32_t kMsgActivateWindow = 0x0006;
// Tray popup menu -> main window: (command id in the low word, 0).
inline constexpr uint32_t kMsgCommand = 0x0111;  // WM_COMMAND
// Mouse messages of the tray icon, in the low word of 2025's lParam.
inline constexpr int64_t kTrayDoubleClick = 515;  // WM_LBUTTONDBLCLK
inline constexpr int64_t kTrayRightDown = 516;    // WM_RBUTTONDOWN

// --- main window, from the launcher's own parts
// Tray icon -> main window: (icon id 0, mouse message).
inline constexpr uint32_t kMsgTray = 2025;
// Second instance, tray, states -> main window: show the launcher;
// (1, start flag) also restarts the game chain.
inline constexpr uint32_t kMsgShowLauncher = 2026;
// Close action, game start, settings window -> main window: hide to the tray (0, 0).
inline constexpr uint32_t kMsgHideMainWindow = 2027;
// Close action, tray menu -> main window: exit (0, 0).
inline constexpr uint32_t kMsgExit = 2028;
// States, settings window -> main window: refresh texts, game button and panels (0, 0).
inline constexpr uint32_t kMsgRefreshMainWindow = 2126;
// States -> main window: check or apply progress (two 16-bit counts, percent).
inline constexpr uint32_t kMsgStateProgress = 2127;
// Transfer engine -> main window, at most once a second: (seconds left, bytes per second).
inline constexpr uint32_t kMsgDownloadSpeed = 2128;
// Transfer engine, states -> main window: (total bytes, bytes done).
inline constexpr uint32_t kMsgDownloadProgress = 2129;
// Transfer engine -> main window: (0, 1 paused / 0 resumed).
inline constexpr uint32_t kMsgDownloadPaused = 2130;
// Language or resource reload -> main window (0, 0).
inline constexpr uint32_t kMsgConfigReloaded = 2225;
// States, after new activity data -> main window: reload the page (0, 0).
inline constexpr uint32_t kMsgReloadPages = 2226;
// States -> main window: a game update is available; refresh the game button (0, 0).
inline constexpr uint32_t kMsgGameUpdateAvailable = 2325;
// States, pre-download -> main window: (page index 0-3, code) of the pre-download panel.
inline constexpr uint32_t kMsgPreDownloadPage = 2326;
// UI thread -> main window, every 500 ms: animation tick (0, 0).
inline constexpr uint32_t kMsgUiTick = 2425;

// --- the game and the launcher
// Game -> launcher: (0, the game's window handle).
inline constexpr uint32_t kMsgGameWindow = 2525;
// Game -> launcher: pre-download queries (0, 0), answered by the next number.
inline constexpr uint32_t kMsgAskPreDownloadStatus = 2526;
inline constexpr uint32_t kMsgAskPreDownloadBytes = 2528;
inline constexpr uint32_t kMsgAskPreDownloadSpeed = 2530;
// Launcher -> game: (0, pre-download status).
inline constexpr uint32_t kMsgPreDownloadStatus = 2527;
// Launcher -> game: (total bytes, bytes done).
inline constexpr uint32_t kMsgPreDownloadBytes = 2529;
// Launcher -> game: (seconds left, bytes per second).
inline constexpr uint32_t kMsgPreDownloadSpeed = 2531;

// --- the UI kit
// Window stack -> the window that becomes the program's top window again (0, 0).
inline constexpr uint32_t kMsgBecameTopWindow = 3025;

// --- test stand-ins
// Test -> fake game: (message number, 0); the fake game sends that message
// to the launcher's main window and records the answer.
inline constexpr uint32_t kMsgAskLauncher = 9001;

}  // namespace zrn
