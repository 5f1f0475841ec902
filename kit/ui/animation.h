// Moves a value to a target in frames on the UI loop (fades, hot fading,
// animated scrolling). Without a UI loop it jumps to the end at once. Owned by
// the control it animates; UI thread.
#pragma once

#include <functional>

#include "kit/base/weak_callback.h"

namespace kit::ui {

class Animation : public kit::SupportWeakCallback {
 public:
  using StepFn = std::function<void(int value)>;
  using DoneFn = std::function<void()>;

  // Replaces any running animation. `onStep` sees every value up to `to`.
  void Start(int from, int to, int frames, StepFn onStep, DoneFn onDone = nullptr);
  // Stops without reaching the target; the done callback is dropped.
  void Stop();
  bool running() const { return running_; }

 private:
  void Step();

  int from_ = 0;
  int to_ = 0;
  int frames_ = 1;
  int frame_ = 0;
  bool running_ = false;
  StepFn onStep_;
  DoneFn onDone_;
};

}  // namespace kit::ui
