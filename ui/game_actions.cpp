/*
 * Maps game button text ids to action records and sends each action's telemetry. A single constant
 * table holds one row per GameAction, in enum order, so InfoOf can index it directly.
 */
#include "ui/game_actions.h"

#include <array>

#include "app/launcher_context.h"
#include "ui/ui_names.h"
#include "transfer/telemetry_actions.h"

namespace zrn::ui {

namespace {

// Rows must stay in the enum's declaration order: InfoOf indexes by the enum value, so kUpdate (3)
// reads the fourth row.
constexpr std::array<GameActionInfo, 4> kActions{{
    {GameAction::kInstall, kTextGetGame, kActionInstall, "click_launch_download_game", "install", true, true},
    {GameAction::kPlay, kTextStartGame, kActionPlay, "click_launch_play_game", "play", false, true},
    {GameAction::kContinue, kTextContinue, kActionContinue, "click_launch_continue_download_game", "continue", false, false},
    {GameAction::kUpdate, kTextUpdateGame, kActionUpdateGame, "click_launch_update_game", "update", false, false},
}};

}  // namespace

std::optional<GameActionInfo> GameActionFor(const std::string& textId) {
  for (const GameActionInfo& info : kActions) {
    // Linear scan of the four rows; an id that matches none, such as the paused text, gives
    // nullopt.
    if (textId == info.textId) return info;
  }
  return std::nullopt;
}

GameActionInfo InfoOf(GameAction action) { return kActions[static_cast<size_t>(action)]; }

void SendGameButtonEvents(LauncherContext& context, GameAction action) {
  const GameActionInfo info = InfoOf(action);
  // The empty strings fill the extra detail fields, which these button events do not use.
  context.SendLauncherDetail(info.detailId, "", "", "");
  context.SendAttribution(info.attribution, "", "", "");
  context.SendUiClick(kClickButton, info.word);
  context.SendLauncherEvent("", "", "", "", info.word, false);
}

}  // namespace zrn::ui
