// A window of the headless host: size, place, visibility, enabled state and
// tooltip in memory; paints nothing until asked to render.
#pragma once

#include "kit/ui/host_window.h"

namespace kit::ui {

// Keeps all window state in plain fields; the getters after the overrides let tests read what the
// kit set.
class HeadlessWindow : public HostWindow {
 public:
  void SetSize(Size size) override;
  void Move(Point topLeft) override;
  Rect ScreenRect() const override { return rect_; }
  // A fixed 1920x1080 area at the origin, wherever the window is placed.
  Rect WorkArea() const override { return {0, 0, 1920, 1080}; }
  void SetTitle(const std::string& title) override { title_ = title; }
  void SetRole(const std::string& role) override { role_ = role; }
  void MakeHoverPopup() override { hoverPopup_ = true; }
  // Only whether any bytes were given is kept; they are not decoded.
  void SetIconPng(const std::string& pngBytes) override { hasIcon_ = !pngBytes.empty(); }
  void SetToolTip(const std::string& text) override { toolTip_ = text; }
  void SetTransientFor(HostWindow* owner) override { owner_ = owner; }
  void Show(bool activate) override;
  void Hide() override { visible_ = false; }
  void Minimize() override { minimized_ = true; }
  void Restore() override;
  // Raise makes the window visible but leaves the minimised flag as it is.
  void Raise() override { visible_ = true; }
  bool IsVisible() const override { return visible_; }
  bool IsMinimized() const override { return minimized_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool IsEnabled() const override { return enabled_; }
  // Nothing is painted here, so there is nothing to mark dirty.
  void Invalidate(const Rect& rect) override { (void)rect; }

  const std::string& title() const { return title_; }
  const std::string& toolTip() const { return toolTip_; }
  const std::string& role() const { return role_; }
  bool hoverPopup() const { return hoverPopup_; }
  HostWindow* transientFor() const { return owner_; }
  bool activated() const { return activated_; }

 private:
  Rect rect_;
  std::string title_;
  std::string toolTip_;
  std::string role_;
  HostWindow* owner_ = nullptr;
  bool hoverPopup_ = false;
  bool hasIcon_ = false;
  bool visible_ = false;
  bool minimized_ = false;
  // Windows start enabled, while every other flag starts false.
  bool enabled_ = true;
  // Once any Show(true) has happened this stays true; nothing resets it.
  bool activated_ = false;
};

}  // namespace kit::ui
