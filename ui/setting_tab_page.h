// The base of the settings window's pages: a list element of the page list
// with four operations the window calls: initialise, release, refresh (also
// on the main window's 2126) and leave (when the page list scrolls). UI
// thread; owned by the page list.
#pragma once

#include <string>

#include "config/user_settings.h"
#include "kit/ui/list_container_element.h"

namespace zrn::ui {
class SettingForm;
}  // namespace zrn::ui

namespace zrn::ui::SettingComponents {

class TabPage : public kit::ui::ListContainerElement {
 public:
  // Called once the page's layout is loaded and it sits in the page list.
  virtual void InitPage(const std::string& pageName, SettingForm* form);
  // Forgets the window and the page's controls.
  virtual void Release();
  virtual void Refresh() {}
  virtual void Leave() {}

  const std::string& pageName() const { return pageName_; }

 protected:
  SettingForm* form() const { return form_; }
  // The window's settings copy; null once the page is released.
  [[nodiscard]] UserSettings* settingsCopy() const;
  // The control named `name` of this page if it is a T, else null.
  template <class T>
  [[nodiscard]] T* FindIn(const std::string& name) {
    return dynamic_cast<T*>(FindControl(name));
  }

 private:
  std::string pageName_;
  SettingForm* form_ = nullptr;
};

}  // namespace zrn::ui::SettingComponents
