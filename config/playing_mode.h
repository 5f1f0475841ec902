// What downloads do while the game runs: the setting "downloadWhilePlaying"
// of "EnvConfig.json". In the background, the threads that move and hash
// bytes take only the CPU and disk time the game leaves over. Any thread.
#pragma once

#include <optional>
#include <string>

namespace zrn {

enum class PlayingMode { kFullSpeed, kBackground, kPause };

inline constexpr PlayingMode kDefaultPlayingMode = PlayingMode::kBackground;

// The stored texts, as written in "EnvConfig.json".
inline constexpr char kPlayingModeMember[] = "downloadWhilePlaying";
inline constexpr char kPlayingFullSpeed[] = "fullSpeed";
inline constexpr char kPlayingBackground[] = "background";
inline constexpr char kPlayingPause[] = "pause";

[[nodiscard]] inline const char* PlayingModeText(PlayingMode mode) {
  switch (mode) {
    case PlayingMode::kFullSpeed:
      return kPlayingFullSpeed;
    case PlayingMode::kPause:
      return kPlayingPause;
    case PlayingMode::kBackground:
      break;
  }
  return kPlayingBackground;
}

// Nothing for a text that names no mode.
[[nodiscard]] inline std::optional<PlayingMode> PlayingModeFromText(const std::string& text) {
  for (PlayingMode mode : {PlayingMode::kFullSpeed, PlayingMode::kBackground, PlayingMode::kPause}) {
    if (text == PlayingModeText(mode)) return mode;
  }
  return std::nullopt;
}

}  // namespace zrn
