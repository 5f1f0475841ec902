// File, folder and value names of the launcher's settings, records and
// configuration, spelled as the servers, the game and older launchers expect.
#pragma once

namespace zrn {

// Save folder records.
inline constexpr char kUserSettingsFile[] = "EnvConfig.json";
inline constexpr char kInstallRecordFile[] = "Log.json";
inline constexpr char kInstallIdFile[] = "gid.txt";
inline constexpr char kGateSettingsFile[] = "setting.json";

// The game's own save folder inside the game folder (holds its "gid.txt").
inline constexpr char kGameSaveFolder[] = "save";
inline constexpr char kGameExecutable[] = "ZERATHYN.exe";

// Skin display configuration: "common_config_" + channel + ".json", else the plain name.
inline constexpr char kCommonConfigPrefix[] = "common_config_";
inline constexpr char kCommonConfigSuffix[] = ".json";
inline constexpr char kCommonConfigFile[] = "common_config.json";

// Store channel compared with the skin's "channel" attributes.
inline constexpr char kStoreChannel[] = "AppStore";

// Name of the start-with-the-desktop entry.
inline constexpr char kAutostartName[] = "ZRNLauncher";
// The desktop's name for the launcher: the desktop entry's file name, the X
// WM_CLASS (both parts), the Wayland app id and the themed icon's name.
inline constexpr char kDesktopAppId[] = "zerathyn-launcher";
inline constexpr char kDesktopDisplayName[] = "Zerathyn Launcher";

// Speed caps in KB/s.
inline constexpr int kDefaultSpeedCap = 4096;
inline constexpr int kMinSpeedCap = 100;
inline constexpr int kMaxSpeedCap = 10240;

}  // namespace zrn
