/*
 * Holds the current and pre-download state slots and routes ticks and transfer results to them on
 * the worker thread. Every entry point opens a Busy guard. States removed during a call are parked
 * in retired_ and destroyed only when the outermost guard closes, so a state that replaces itself
 * from Enter, Update or a callback is not destroyed before it returns.
 */
#include "states/state_machine.h"

#include <algorithm>

#include "kit/base/thread_check.h"

namespace zrn::states {

StateMachine::~StateMachine() { Clear(); }

StateMachine::Busy::~Busy() {
  // Only the outermost guard frees retired states; calls nested inside a state's own code leave
  // them alive.
  if (--machine_.depth_ == 0) machine_.retired_.clear();
}

void StateMachine::Retire(std::unique_ptr<State> state) {
  if (state) retired_.push_back(std::move(state));
}

void StateMachine::SetState(std::unique_ptr<State> next) {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  Busy busy(*this);
  const int32_t currentType = current_ ? current_->GetType() : kTypeNone;
  const int32_t nextType = next ? next->GetType() : kTypeNone;
  if (currentType == nextType) {
    // Only a change of mode restarts a state of the same type.
    if (!current_ || !next || current_->gameMode() == next->gameMode()) return;
  }
  if (trace_) trace_(std::string(StateTypeName(currentType)) + " -> " + StateTypeName(nextType));
  // Exit sees its successor, then Enter sees its predecessor, which is still alive in old.
  if (current_) current_->Exit(next.get());
  std::unique_ptr<State> old = std::move(current_);
  current_ = std::move(next);
  if (current_) current_->Enter(old.get());
  Retire(std::move(old));
}

void StateMachine::StartPreDownload(std::unique_ptr<State> state) {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  Busy busy(*this);
  if (preDownload_ || !state) return;
  preDownload_ = std::move(state);
  preDownload_->Enter(nullptr);
}

void StateMachine::StopPreDownload() {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  Busy busy(*this);
  if (!preDownload_) return;
  preDownload_->Exit(nullptr);
  Retire(std::move(preDownload_));
}

void StateMachine::Update() {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  Busy busy(*this);
  if (current_) current_->Update();
  if (preDownload_) preDownload_->Update();
}

int64_t StateMachine::NextUpdateDue(uint32_t nowMs) const {
  int64_t due = State::kDueNever;
  for (const State* state : {current_.get(), preDownload_.get()}) {
    if (state == nullptr) continue;
    const int64_t mine = state->NextUpdateDue(nowMs);
    // Negative answers such as kDueNever are skipped: current 0 and pre-download 500 give 0, and
    // two kDueNever answers give kDueNever.
    if (mine < 0) continue;
    due = due < 0 ? mine : std::min(due, mine);
  }
  return due;
}

State* StateMachine::Receiver(int32_t tag) const {
  // The pre-download tag goes to that slot even when it is empty, so the result is then dropped.
  if (tag == kTypePreDownload) return preDownload_.get();
  if (current_ && current_->GetType() == tag) return current_.get();
  return nullptr;
}

void StateMachine::DeliverFileDone(int32_t tag, int32_t code, const std::string& url, const std::string& message) {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  Busy busy(*this);
  if (State* state = Receiver(tag)) state->OnFileDone(code, url, message);
}

void StateMachine::DeliverRequestDone(int32_t tag, int32_t code, const std::string& url, const std::string& body,
                                      const std::string& message) {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  Busy busy(*this);
  if (State* state = Receiver(tag)) state->OnRequestDone(code, url, body, message);
}

bool StateMachine::DeliverSpeedSample(int32_t tag, double bytesPerSecond) {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  Busy busy(*this);
  if (tag == kTypePreDownload) {
    if (preDownload_) preDownload_->OnProgress(bytesPerSecond);
    return false;
  }
  // Only samples of the current file download tell the caller to forward them.
  return tag == kTypeDownloadFiles && currentType() == kTypeDownloadFiles;
}

void StateMachine::Clear() {
  Busy busy(*this);
  // Only the current state gets Exit; the pre-download state is retired without one.
  if (current_) current_->Exit(nullptr);
  Retire(std::move(current_));
  Retire(std::move(preDownload_));
}

}  // namespace zrn::states
