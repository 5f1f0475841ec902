// Numbers and names through which other processes reach the launcher's main
// window (the window registry carries them between processes).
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

// Show the hidden launcher (both parameters 0).
inline constexpr uint32_t kMsgShowLauncher = 2026;
// Restore and raise the window, then its topmost open dialog (the
// registry's stand-in for a foreground switch, which only the owning
// process can do on Linux).
inline constexpr uint32_t kMsgActivateWindow = 0x0006;
// Every 500 ms on the UI thread (the pre-download panel's animation).
inline constexpr uint32_t kMsgUiTick = 2425;

}  // namespace zrn
