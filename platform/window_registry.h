// Finding registered windows and talking to them from any process of the
// same user: the Linux stand-in for FindWindow, GetProp, IsWindow,
// PostMessage and SendMessage. Descriptors of dead processes are ignored and
// removed on the way. Stateless; any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_descriptor.h"

namespace zrn::platform {

// Every live registered window, newest first.
[[nodiscard]] std::vector<WindowInfo> ListWindows();

// The newest live window of `class_name`, or 0.
[[nodiscard]] int64_t FindWindowByClass(const std::string& class_name);
// The newest live window whose property `name` is `value`, or 0.
[[nodiscard]] int64_t FindWindowByProperty(const std::string& name, int64_t value);
// The newest live window whose property `name` holds its own handle (how a
// main window marks itself, e.g. "_ZRN_LAUNCHER_"), or 0.
[[nodiscard]] int64_t FindWindowByOwnHandleProperty(const std::string& name);

// Whether `handle` is a registered window whose process lives and whose
// socket is open. A hung window still is a window.
[[nodiscard]] bool IsWindow(int64_t handle);
// The descriptor of a live window; false when `handle` is none.
[[nodiscard]] bool GetWindowInfo(int64_t handle, WindowInfo* info);

enum class MessageResult {
  kOk,
  kNoWindow,   // no such window, or its process is gone
  kQueueFull,  // a post found the window's queue full
  kTimedOut,   // a send got no reply in time (hung window)
  kPeerGone,   // the window's process ended while a send waited
  kError,
};

[[nodiscard]] const char* MessageResultText(MessageResult result);

// Queues the message for the window and returns at once.
[[nodiscard]] MessageResult PostMessage(int64_t handle, uint32_t message, int64_t wparam, int64_t lparam);

// Delivers the message and waits up to `timeout` for the window's handler to
// answer; `reply` gets its return value on kOk. Ends early with kPeerGone
// when the window's process dies. A window whose messages are dispatched by
// the calling thread cannot answer and times out.
[[nodiscard]] MessageResult SendMessage(int64_t handle, uint32_t message, int64_t wparam, int64_t lparam,
                                        std::chrono::milliseconds timeout, int64_t* reply = nullptr);

}  // namespace zrn::platform
