// A window of the GTK host: an undecorated GtkWindow holding a GtkLayout with
// the drawing area the kit paints into and any native views on top. Turns
// GTK input into the kit Window's dispatch calls. Owned by its Window.
#pragma once

#include <string>

#include "kit/ui/host_window.h"

typedef struct _GtkWidget GtkWidget;

namespace kit::ui {

class Window;

class GtkHostWindow : public HostWindow {
 public:
  explicit GtkHostWindow(Window& window);
  ~GtkHostWindow() override;

  void SetSize(Size size) override;
  void Move(Point topLeft) override;
  Rect ScreenRect() const override;
  Rect WorkArea() const override;
  void SetTitle(const std::string& title) override;
  void SetIconPng(const std::string& pngBytes) override;
  void SetToolTip(const std::string& text) override;
  void SetTransientFor(HostWindow* owner) override;
  void Show(bool activate) override;
  void Hide() override;
  void Minimize() override;
  void Restore() override;
  void Raise() override;
  bool IsVisible() const override;
  bool IsMinimized() const override { return minimized_; }
  void SetEnabled(bool enabled) override;
  bool IsEnabled() const override { return enabled_; }
  void Invalidate(const Rect& rect) override;

  GtkWidget* toplevel() const { return toplevel_; }
  // The container native views are put into.
  GtkWidget* fixed() const { return fixed_; }

 private:
  void Connect();

  Window& window_;
  GtkWidget* toplevel_;
  GtkWidget* fixed_;
  GtkWidget* area_;
  Size size_;
  bool minimized_ = false;
  bool enabled_ = true;
  std::string toolTip_;
};

}  // namespace kit::ui
