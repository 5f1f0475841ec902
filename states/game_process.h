// The game program as the launcher sees it: how it is started, how it is
// recognised while it runs, and the window messages the two exchange.
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_messages.h"

namespace zrn::states {

inline constexpr char kGameExecutable[] = "ZERATHYN.exe";
inline constexpr char kGameInstanceLock[] = "_KELD_Instance_";
inline constexpr char kGameWindowClass[] = "UnityWndClass";
inline constexpr char kEmptyArgument[] = "empty";
// The notice of a game start that was refused or failed; its detail says why.
inline constexpr char kStrGameNotStarted[] = "STRING_ERROR_GAME_NOT_STARTED";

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

// Downloaded files carry no execute bit: gives the open file `fd` the execute
// bits its read bits allow. False when it cannot.
bool MakeExecutable(int fd);

// Whether the game holds its instance lock right now.
[[nodiscard]] bool IsGameRunning();

}  // namespace zrn::states
