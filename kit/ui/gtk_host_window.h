// A window of the GTK host: an undecorated GtkWindow holding a GtkLayout with
// the drawing area the kit paints into and any native views on top. Turns
// GTK input into the kit Window's dispatch calls; while an edit field has the
// focus, keys go through the input method first (composed and IME text
// arrives as typed characters). Owned by its Window.
#pragma once

#include <memory>
#include <string>

#include "kit/ui/host_window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkIMContext GtkIMContext;
typedef struct _GdkEventKey GdkEventKey;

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
  void SetRole(const std::string& role) override;
  void MakeHoverPopup() override;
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
  void Flush() override;

  GtkWidget* toplevel() const { return toplevel_; }
  // The container native views are put into.
  GtkWidget* fixed() const { return fixed_; }

 private:
  void Connect();
  void ConnectInputMethod();
  // Whether the focused control takes typed text (an enabled edit field).
  [[nodiscard]] bool WantsText() const;
  // Ctrl+A (select all) and Ctrl+V (paste into the focused field); true when taken.
  bool ControlShortcut(GdkEventKey* event);
  // Offers a key to the input method; true when it took the key.
  bool FilterKey(GdkEventKey* event);
  // Where the input method places its candidate window: the focused field.
  void PlaceInputMethod();

  Window& window_;
  GtkWidget* toplevel_;
  GtkWidget* fixed_;
  GtkWidget* area_;
  GtkIMContext* im_;
  Size size_;
  bool minimized_ = false;
  bool enabled_ = true;
  // Weak references to it outlive the window in the clipboard's callbacks.
  std::shared_ptr<GtkHostWindow*> alive_ = std::make_shared<GtkHostWindow*>(this);
  bool hoverPopup_ = false;
  std::string toolTip_;
};

}  // namespace kit::ui
