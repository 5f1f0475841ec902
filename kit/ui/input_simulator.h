// Drives a window's input by control name, as a player would: moves the
// pointer over a control, clicks its centre, types into it, presses keys.
// Used with the headless host (tests, scripted runs); works on any host.
#pragma once

#include <string>

#include "kit/ui/event.h"
#include "kit/ui/window.h"

namespace kit::ui {

class InputSimulator {
 public:
  explicit InputSimulator(Window& window) : window_(window) {}

  // False when no visible control has that name (nothing happens then).
  bool Hover(const std::string& name);
  bool Click(const std::string& name);
  // Clicks the control (giving it the focus) and types `text`.
  bool Type(const std::string& name, const std::string& text);
  void Press(Key key) { window_.DispatchKeyDown(key); }
  void Leave() { window_.DispatchMouseLeave(); }
  bool Wheel(const std::string& name, int delta);
  void ClickAt(Point p);

 private:
  [[nodiscard]] bool CenterOf(const std::string& name, Point* center);
  Window& window_;
};

}  // namespace kit::ui
