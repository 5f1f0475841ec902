// What the game button (and the install-path page) does for each of its
// texts, and the telemetry each action sends. Any thread.
#pragma once

#include <optional>
#include <string>

namespace zrn {
class LauncherContext;
}  // namespace zrn

namespace zrn::ui {

enum class GameAction { kInstall, kPlay, kContinue, kUpdate };

struct GameActionInfo {
  GameAction action;
  const char* textId;        // the game button text that triggers it
  const char* detailId;      // launcher-detail event
  const char* attribution;   // install-attribution event
  const char* word;          // UI-click action and launcher-event step
  bool createsFolder;        // the game folder is made first
  bool startsGame;           // CheckGame's start-game flag
};

// The action of a game button text id; none for other ids ("STRING_DLC_PAUSED").
[[nodiscard]] std::optional<GameActionInfo> GameActionFor(const std::string& textId);
[[nodiscard]] GameActionInfo InfoOf(GameAction action);
// The detail, attribution, UI-click and launcher events of `action`.
void SendGameButtonEvents(LauncherContext& context, GameAction action);

}  // namespace zrn::ui
