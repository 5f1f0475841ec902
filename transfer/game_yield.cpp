#include "transfer/game_yield.h"

#include <utility>

namespace zrn {

namespace {

constexpr uint32_t kLookIntervalMs = 1000;

}  // namespace

GameYield::GameYield(BackgroundThreads& threads, std::function<bool()> gameRunning)
    : threads_(threads), probe_(std::move(gameRunning)) {}

void GameYield::Update(uint32_t now, PlayingMode mode) {
  const bool due = !looked_ || mode != mode_ || static_cast<uint32_t>(now - lastLook_) >= kLookIntervalMs;
  if (!due) return;
  looked_ = true;
  lastLook_ = now;
  mode_ = mode;
  gameRunning_ = probe_ && probe_();
  holding_ = gameRunning_ && mode == PlayingMode::kPause;
  // A held transfer still has its file's last checks and saves to finish:
  // those go on in the background too.
  threads_.SetBackground(gameRunning_ && mode != PlayingMode::kFullSpeed);
}

}  // namespace zrn
