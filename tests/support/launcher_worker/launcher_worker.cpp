/*
 * Runs the launcher's context and worker thread inside the test. InitContext must come before
 * StartWorker, which builds the MiscThread from the context's worker hooks. Every read of worker
 * state goes through OnWorker, which blocks the test thread until the posted task has run. The
 * wait helpers repeat those reads every 5 ms until their deadline.
 */
#include "tests/support/launcher_worker/launcher_worker.h"

#include <gtest/gtest.h>

#include <thread>

#include "states/state_names.h"

namespace zrn::test {

void LauncherWorker::InitContext(const std::string& folder) {
  ContextOptions options;
  options.launcherFolder = folder;
  options.root = folder;
  // The locale language is fixed at 0 whatever the host's locale is.
  options.localeLanguage = [] { return 0; };
  context_.Init(options);
}

bool LauncherWorker::StartWorker() {
  worker_ = std::make_unique<MiscThread>(context_.MakeWorkerHooks());
  return worker_->StartWorker();
}

bool LauncherWorker::Start(const std::string& folder) {
  InitContext(folder);
  return StartWorker();
}

void LauncherWorker::Stop() {
  if (worker_) worker_->Stop();
  // The reset after Stop makes a second call, such as the destructor's, do nothing.
  worker_.reset();
}

void LauncherWorker::ExpectPosted(bool posted) { EXPECT_TRUE(posted) << "the worker thread does not run"; }

int32_t LauncherWorker::CurrentType() {
  return OnWorker<int32_t>([this] { return context_.machine().currentType(); });
}

int32_t LauncherWorker::WaitForChainEnd(int32_t startedFrom, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const int32_t type = CurrentType();
    // Only game entry or the exception state ends the wait. Passing the state the chain rested in
    // keeps that same state from ending it at once.
    if ((type == states::kTypeEnterGame || type == states::kTypeException) && type != startedFrom) return type;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

bool LauncherWorker::WaitOnWorker(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (OnWorker<bool>(done)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

int32_t LauncherWorker::CheckGameAndWait() {
  context_.CheckGame(false);
  // The posted check has replaced the resting state once this probe runs.
  OnWorker<int>([] { return 0; });
  // The default startedFrom of -1 accepts whichever end state comes first, within 90 s.
  return WaitForChainEnd();
}

std::string LauncherWorker::ErrorText() {
  return OnWorker<std::string>([this] {
    const states::State* state = context_.machine().current();
    // An empty text when the machine has no current state.
    return state ? state->errorText() : std::string();
  });
}

}  // namespace zrn::test
