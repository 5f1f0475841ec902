/*
 * Publishes the main window in the window registry and answers each incoming message by running
 * the handler on the UI thread while the receiver's thread waits for the result. Open marks the
 * window hidden and stores its own handle before the receiver starts.
 */
#include "app/main_window_endpoint.h"

#include <chrono>
#include <future>
#include <utility>

#include "platform/window_messages.h"
#include "kit/base/thread_manager.h"

namespace zrn {

namespace {
// A sender waits at most this long for the UI thread's answer.
constexpr std::chrono::milliseconds kUiAnswerTimeout(2000);
}

MainWindowEndpoint::MainWindowEndpoint(Handler handler) : handler_(std::move(handler)) {}

MainWindowEndpoint::~MainWindowEndpoint() {
  // Stops the receiver, whose callback reaches into this object, before the window it listens on
  // is unregistered.
  receiver_.reset();
  window_.Unregister();
}

bool MainWindowEndpoint::Open() {
  if (!window_.Register(kMainWindowClass)) return false;
  window_.SetProperty(kVisibleProperty, 0);
  window_.SetProperty(kMainWindowProperty, window_.handle());
  receiver_ = std::make_unique<platform::WindowReceiver>(
      &window_, [this](uint32_t message, int64_t wparam, int64_t lparam) { return Deliver(message, wparam, lparam); });
  return receiver_->running();
}

void MainWindowEndpoint::SetVisible(bool visible) { window_.SetProperty(kVisibleProperty, visible ? 1 : 0); }

int64_t MainWindowEndpoint::Deliver(uint32_t message, int64_t wparam, int64_t lparam) {
  // Shared so the posted task can still set the value after a timed-out sender has returned.
  auto answer = std::make_shared<std::promise<int64_t>>();
  std::future<int64_t> result = answer->get_future();
  Handler handler = handler_;
  bool posted = kit::ThreadManager::PostTask(kit::kThreadUi, [handler, answer, message, wparam, lparam] {
    answer->set_value(handler(message, wparam, lparam));
  });
  // Answers 0 when the UI thread takes no task or takes over two seconds; a late answer is
  // dropped.
  if (!posted || result.wait_for(kUiAnswerTimeout) != std::future_status::ready) return 0;
  return result.get();
}

}  // namespace zrn
