// The base of the launcher's skin-driven windows: the window is built from
// "<skinFolder>/<skinFile>" of the theme, then InitWindow runs. Controls of
// kinds the kit does not know come from CreateControl. The standard title
// buttons "closebtn" and "minbtn" work without code. UI thread.
#pragma once

#include <memory>
#include <string>

#include "kit/ui/box.h"
#include "kit/ui/window.h"

namespace kit::ui {

class WindowImplBase : public Window {
 public:
  using Window::Window;

  // Builds `form` from its skin, makes its host window (owned by `owner`
  // when given), hands it to the window stack and runs InitWindow. The window
  // is not shown yet. Null (and the form freed) when the skin cannot be read.
  template <class T>
  static T* Create(std::unique_ptr<T> form, Window* owner) {
    return static_cast<T*>(CreateImpl(std::unique_ptr<WindowImplBase>(std::move(form)), owner));
  }

  // Fills `box` from a layout file of the theme ("main/tab_asset_setup.xml"),
  // with this window's control factory. False when unreadable.
  [[nodiscard]] bool LoadInto(Box& box, const std::string& themePath);
  // A control tree from a layout file of the theme, or null.
  [[nodiscard]] std::unique_ptr<Control> LoadControl(const std::string& themePath);

 protected:
  virtual std::string skinFile() const = 0;
  // Runs once the skin is loaded and the host window exists.
  virtual void InitWindow() {}
  // Controls of kinds the kit does not know; null leaves the element out.
  virtual std::unique_ptr<Control> CreateControl(const std::string& kind) {
    (void)kind;
    return nullptr;
  }

 private:
  static WindowImplBase* CreateImpl(std::unique_ptr<WindowImplBase> form, Window* owner);
  [[nodiscard]] bool LoadSkin();
  bool OnStandardButton(const EventArgs& args);
};

}  // namespace kit::ui
