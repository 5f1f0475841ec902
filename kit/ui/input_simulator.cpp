/*
 * Resolves a control name to the centre of its laid-out rectangle and sends the window the same
 * mouse, wheel and character events a host would. Each named action first makes layout current,
 * and for a missing, hidden or zero-size control it sends nothing and returns false.
 */
#include "kit/ui/input_simulator.h"

namespace kit::ui {

bool InputSimulator::CenterOf(const std::string& name, Point* center) {
  // Layout runs first so pos() is current, including before the window's first layout pass.
  window_.EnsureLayout();
  Control* control = window_.FindControl(name);
  if (control == nullptr || !control->IsVisibleInTree() || control->pos().empty()) return false;
  *center = control->pos().center();
  return true;
}

bool InputSimulator::Hover(const std::string& name) {
  Point p;
  if (!CenterOf(name, &p)) return false;
  window_.DispatchMouseMove(p);
  return true;
}

bool InputSimulator::Click(const std::string& name) {
  Point p;
  if (!CenterOf(name, &p)) return false;
  // The pointer moves onto the point before the down and up, as a real pointer would.
  ClickAt(p);
  return true;
}

void InputSimulator::ClickAt(Point p) {
  window_.DispatchMouseMove(p);
  window_.DispatchMouseDown(p);
  window_.DispatchMouseUp(p);
}

bool InputSimulator::Type(const std::string& name, const std::string& text) {
  // The click gives the control the focus, so the characters go to it.
  if (!Click(name)) return false;
  // One character at a time, as keys arrive.
  for (size_t i = 0; i < text.size();) {
    size_t next = i + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    window_.DispatchChar(text.substr(i, next - i));
    i = next;
  }
  return true;
}

bool InputSimulator::Wheel(const std::string& name, int delta) {
  Point p;
  if (!CenterOf(name, &p)) return false;
  window_.DispatchMouseWheel(p, delta);
  return true;
}

}  // namespace kit::ui
