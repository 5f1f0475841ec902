/*
 * The Return key activates the button like a click; other keys go unused.
 */
#include "kit/ui/button.h"

namespace kit::ui {

bool Button::OnKeyDown(Key key) {
  if (key != Key::kReturn) return false;
  Activate();
  return true;
}

}  // namespace kit::ui
