#include "kit/ui/headless_window.h"

namespace kit::ui {

void HeadlessWindow::SetSize(Size size) { rect_ = {rect_.left, rect_.top, rect_.left + size.width, rect_.top + size.height}; }

void HeadlessWindow::Move(Point topLeft) {
  rect_ = {topLeft.x, topLeft.y, topLeft.x + rect_.width(), topLeft.y + rect_.height()};
}

void HeadlessWindow::Show(bool activate) {
  visible_ = true;
  // As on a desktop: only an activation brings a minimised window back.
  if (activate) minimized_ = false;
  activated_ = activated_ || activate;
}

void HeadlessWindow::Restore() {
  minimized_ = false;
  visible_ = true;
}

}  // namespace kit::ui
