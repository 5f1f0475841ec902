// The game as the launcher meets it, for tests and demos: holds the instance
// lock "_KELD_Instance_", registers a window of class "UnityWndClass",
// announces it to the launcher's main window with 2525, and writes what it
// saw into "fake_game_record.json" in its working folder: its command line,
// the hand-over files in "save", the messages the launcher sent it and the
// answers to questions it was told to ask. Message 9001 (wParam = 2526,
// 2528 or 2530) makes it ask the launcher; WM_CLOSE (16), SIGTERM or SIGINT
// end it. Main thread plus the window's receiver thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <json/json.h>

#include "platform/named_lock.h"
#include "platform/window.h"
#include "platform/window_messages.h"

namespace zrn::fake_game {

inline constexpr char kRecordFile[] = "fake_game_record.json";

class FakeGame {
 public:
  explicit FakeGame(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

  // Runs until closed; the process's exit code.
  int Run();

 private:
  int64_t Handle(uint32_t message, int64_t wParam, int64_t lParam);
  void Record();
  void RecordHandOver();

  std::vector<std::string> arguments_;
  platform::NamedLock lock_;
  platform::Window window_;
  std::mutex mutex_;
  Json::Value record_{Json::objectValue};
};

}  // namespace zrn::fake_game
