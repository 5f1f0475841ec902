#include "tests/support/ui_test_loop.h"

#include "kit/base/thread_manager.h"

namespace zrn::test {
namespace {

constexpr kit::Micros kLimit = 20'000'000;
constexpr kit::Micros kPollPeriod = 2'000;
constexpr int kDrainTurns = 3;

}  // namespace

UiTestLoop::UiTestLoop() : loop_(std::make_unique<kit::PlainMessageLoop>()) {
  kit::ThreadManager::RegisterThread(kit::kThreadUi, loop_.get());
}

UiTestLoop::~UiTestLoop() { kit::ThreadManager::UnregisterThread(kit::kThreadUi); }

void UiTestLoop::ActAsUiThread() { kit::ThreadManager::RegisterThread(kit::kThreadUi, loop_.get()); }

bool UiTestLoop::RunUntil(const std::function<bool()>& done) {
  const kit::Micros deadline = kit::NowMicros() + kLimit;
  bool met = false;
  std::function<void()> check = [&] {
    if (done()) {
      met = true;
      loop_->Quit();
    } else if (kit::NowMicros() > deadline) {
      loop_->Quit();
    } else {
      loop_->PostTask(check, kPollPeriod);
    }
  };
  loop_->PostTask(check);
  loop_->Run();
  // A quit loop cannot run again. The next one is registered before the old
  // one goes: a worker posting in between must never reach a freed loop.
  auto next = std::make_unique<kit::PlainMessageLoop>();
  kit::ThreadManager::RegisterThread(kit::kThreadUi, next.get());
  loop_ = std::move(next);
  return met;
}

void UiTestLoop::Drain() {
  int turns = 0;
  RunUntil([&turns] { return ++turns > kDrainTurns; });
}

}  // namespace zrn::test
