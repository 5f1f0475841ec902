// A message box requested by the state machine or the context: texts are
// string ids of the language files or literals; an empty button text hides
// the button. The answer arrives through `callback` on the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zrn::states {

// Answers of a message box.
enum DialogAnswer : int32_t { kAnswerClosed = 0, kAnswerNo = 1, kAnswerYes = 2 };

using DialogCallback = std::function<void(int32_t answer)>;

struct DialogRequest {
  int64_t owner = 0;  // 0: the main window
  std::string title;
  std::string content;
  std::string detail;  // third line; empty: a two-line box
  bool withDetail = false;
  std::string noButton;
  std::string yesButton;
  DialogCallback callback;  // may be empty
  bool exchangeLooks = false;
};

}  // namespace zrn::states
