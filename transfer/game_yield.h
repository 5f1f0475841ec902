// Gives the game the machine while it runs: about once a second it asks
// whether the game is running and, by the player's "download while playing"
// choice, puts the byte-moving threads in the background or holds the
// transfers until the game ends.
//
// Thread: the worker thread (from the file transfers' pump).
#pragma once

#include <cstdint>
#include <functional>

#include "config/playing_mode.h"
#include "transfer/background_threads.h"

namespace zrn {

class GameYield {
 public:
  // `gameRunning` answers whether the game runs now; empty: it never does.
  GameYield(BackgroundThreads& threads, std::function<bool()> gameRunning);

  // Looks again when a second has passed since the last look (tick `now`,
  // milliseconds) or the mode changed, and applies `mode`.
  void Update(uint32_t now, PlayingMode mode);
  // Transfers wait (the game runs and the player chose to pause).
  [[nodiscard]] bool holding() const { return holding_; }
  [[nodiscard]] bool gameRunning() const { return gameRunning_; }

 private:
  BackgroundThreads& threads_;
  std::function<bool()> probe_;
  bool looked_ = false;
  uint32_t lastLook_ = 0;
  PlayingMode mode_ = kDefaultPlayingMode;
  bool gameRunning_ = false;
  bool holding_ = false;
};

}  // namespace zrn
