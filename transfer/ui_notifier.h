// What the transfer engine needs from the UI side: a numbered message for the
// main window (2128 speed, 2129 progress, 2130 pause). The launcher context
// implements it by posting to the UI thread; it must not block the caller.
#pragma once

#include <cstdint>

namespace zrn {

class UiNotifier {
 public:
  virtual ~UiNotifier() = default;
  // Called on the worker thread; must return at once.
  virtual void NotifyUi(uint32_t message, int64_t wParam, int64_t lParam) = 0;
};

}  // namespace zrn
