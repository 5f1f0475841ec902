/*
 * Steps a frame counter up to frames, posting each step to the UI thread as a weak callback. Stop,
 * which cancels those callbacks, or destruction ends the chain. If a post fails, the animation
 * jumps to the last frame at once.
 */
#include "kit/ui/animation.h"

#include <algorithm>

#include "kit/base/thread_manager.h"
#include "kit/ui/ui_constants.h"

namespace kit::ui {

void Animation::Start(int from, int to, int frames, StepFn onStep, DoneFn onDone) {
  Stop();
  from_ = from;
  to_ = to;
  frames_ = std::max(1, frames);
  frame_ = 0;
  onStep_ = std::move(onStep);
  onDone_ = std::move(onDone);
  running_ = true;
  if (!kit::ThreadManager::PostDelayedTask(kit::kThreadUi, ToWeakCallback([this] { Step(); }),
                                           kAnimationFrameMicros)) {
    frame_ = frames_ - 1;  // no UI loop: finish now
    Step();
  }
}

void Animation::Stop() {
  CancelWeakCallbacks();
  running_ = false;
}

void Animation::Step() {
  ++frame_;
  bool last = frame_ >= frames_;
  // Going from 0 to 100 in 3 frames gives 33, 66, then exactly 100.
  int value = last ? to_ : from_ + (to_ - from_) * frame_ / frames_;
  StepFn step = onStep_;
  if (step) step(value);
  if (!running_) return;  // stopped by the step
  if (!last) {
    if (kit::ThreadManager::PostDelayedTask(kit::kThreadUi, ToWeakCallback([this] { Step(); }),
                                            kAnimationFrameMicros)) {
      return;
    }
    frame_ = frames_ - 1;
    Step();
    return;
  }
  running_ = false;
  // onDone_ is moved out first so that done may call Start without its new callback being cleared.
  DoneFn done = std::move(onDone_);
  onDone_ = nullptr;
  if (done) done();
}

}  // namespace kit::ui
