// The host's side of one kit window: a native (or headless) toplevel that
// shows what the kit Window paints and feeds it input. Owned by its Window,
// UI thread.
#pragma once

#include <string>

#include "kit/ui/geometry.h"

namespace kit::ui {

class HostWindow {
 public:
  virtual ~HostWindow() = default;

  virtual void SetSize(Size size) = 0;
  // Top-left corner on the screen.
  virtual void Move(Point topLeft) = 0;
  [[nodiscard]] virtual Rect ScreenRect() const = 0;
  // The work area of the screen the window is on.
  [[nodiscard]] virtual Rect WorkArea() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // What kind of window this is, for tools that find windows whatever the
  // language of their titles (X: WM_WINDOW_ROLE); the kit window's class name.
  virtual void SetRole(const std::string& role) = 0;
  // A small window that shows beside the pointer: never takes the focus and
  // stays out of the taskbar, pager and window switcher. Before the first show.
  virtual void MakeHoverPopup() = 0;
  virtual void SetIconPng(const std::string& pngBytes) = 0;
  virtual void SetToolTip(const std::string& text) = 0;
  virtual void SetTransientFor(HostWindow* owner) = 0;

  virtual void Show(bool activate) = 0;
  virtual void Hide() = 0;
  virtual void Minimize() = 0;
  virtual void Restore() = 0;
  virtual void Raise() = 0;
  [[nodiscard]] virtual bool IsVisible() const = 0;
  [[nodiscard]] virtual bool IsMinimized() const = 0;
  // A disabled window takes no input (a modal child is open above it).
  virtual void SetEnabled(bool enabled) = 0;
  [[nodiscard]] virtual bool IsEnabled() const = 0;

  // Asks for `rect` (window pixels) to be painted again.
  virtual void Invalidate(const Rect& rect) = 0;
  // Puts what was drawn on the display now (waiting until it is there),
  // before long work on this thread.
  virtual void Flush() {}
};

}  // namespace kit::ui
