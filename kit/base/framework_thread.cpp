/*
 * Runs a message loop between the Init and Cleanup hooks, either on a thread it creates or on the
 * caller. Start queues a promise-fulfilling task before the thread exists and then waits for it,
 * so Start returns only once Init has run and dispatch has begun. loop_ changes only under
 * loopMutex_, so QuitLoop from any thread sees either a live loop or null.
 */
#include "kit/base/framework_thread.h"

#include <pthread.h>

#include <future>
#include <utility>

#include "kit/base/plain_message_loop.h"

namespace kit {

FrameworkThread::FrameworkThread(std::string name) : name_(std::move(name)) {}

FrameworkThread::~FrameworkThread() { Stop(); }

bool FrameworkThread::Start(std::unique_ptr<MessageLoop> loop) {
  if (thread_.joinable()) return false;
  if (!loop) loop = std::make_unique<PlainMessageLoop>();
  std::promise<void> ready;
  std::future<void> readyFuture = ready.get_future();
  // Ready once Init has run: this task runs first in the loop.
  loop->PostTask([&ready] { ready.set_value(); });
  try {
    thread_ = std::thread([this, loop = std::move(loop)]() mutable {
      // Linux limits thread names to 15 bytes, and pthread_setname_np fails on a longer name.
      pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
      RunLoop(std::move(loop));
    });
  } catch (const std::system_error&) {
    return false;
  }
  readyFuture.wait();
  return true;
}

void FrameworkThread::RunOnCurrentThread(std::unique_ptr<MessageLoop> loop) {
  RunLoop(loop ? std::move(loop) : std::make_unique<PlainMessageLoop>());
}

void FrameworkThread::RunLoop(std::unique_ptr<MessageLoop> loop) {
  {
    std::lock_guard<std::mutex> lock(loopMutex_);
    loop_ = std::move(loop);
  }
  Init();
  loop_->Run();
  Cleanup();
  std::lock_guard<std::mutex> lock(loopMutex_);
  loop_.reset();
}

bool FrameworkThread::QuitLoop() {
  std::lock_guard<std::mutex> lock(loopMutex_);
  if (loop_ == nullptr) return false;
  loop_->Quit();
  return true;
}

void FrameworkThread::Stop() {
  QuitLoop();
  // A thread cannot join itself, so calling Stop from inside the loop only quits it.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace kit
