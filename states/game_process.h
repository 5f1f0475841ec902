// The game program as the launcher sees it: how it is started, how it is
// recognised while it runs, and the window messages the two exchange.
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zrn::states {

inline constexpr char kGameExecutable[] = "ZERATHYN.exe";
inline constexpr char kGameInstanceLock[] = "_KELD_Instance_";
inline constexpr char kGameWindowClass[] = "UnityWndClass";
inline constexpr char kEmptyArgument[] = "empty";

// Game -> launcher.
inline constexpr uint32_t kMsgGameWindow = 2525;          // lParam: the game's window
inline constexpr uint32_t kMsgAskPreDownloadStatus = 2526;
inline constexpr uint32_t kMsgAskPreDownloadBytes = 2528;
inline constexpr uint32_t kMsgAskPreDownloadSpeed = 2530;
// Launcher -> game.
inline constexpr uint32_t kMsgGamePreDownloadStatus = 2527;  // (0, status)
inline constexpr uint32_t kMsgGamePreDownloadBytes = 2529;   // (total, done)
inline constexpr uint32_t kMsgGamePreDownloadSpeed = 2531;   // (seconds left, bytes per second)

// Pre-download status values of 2527.
enum GamePreDownloadStatus : int32_t {
  kGameStatusNone = 0,
  kGameStatusAvailable = 1,
  kGameStatusPaused = 2,
  kGameStatusDownloading = 3,
  kGameStatusComplete = 4,
};

// The argument vector of a game start: the executable's full path, then the
// MD5 of the installed map or "empty".
[[nodiscard]] std::vector<std::string> GameArguments(const std::string& gamePath, const std::string& argument);

// Whether the game holds its instance lock right now.
[[nodiscard]] bool IsGameRunning();

}  // namespace zrn::states
