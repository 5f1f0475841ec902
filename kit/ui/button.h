// A label that is clicked: state images and text colours per state (normal,
// hot, pushed, disabled) and a click event.
#pragma once

#include "kit/ui/label.h"

namespace kit::ui {

class Button : public Label {
 public:
  std::string kind() const override { return "Button"; }
  bool IsInteractive() const override { return true; }
  bool WantsFocus() const override { return true; }
  bool OnKeyDown(Key key) override;
};

}  // namespace kit::ui
