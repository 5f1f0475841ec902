// One label of the settings window's tab column: a selectable list element
// from "setting/tab_label.xml" that keeps its text label `tab_name`. Owned
// by the tab list; UI thread.
#pragma once

#include <string>

#include "kit/ui/label.h"
#include "kit/ui/list_container_element.h"

namespace zrn::ui::SettingComponents {

class TabLabel : public kit::ui::ListContainerElement {
 public:
  // Finds `tab_name` once the layout is loaded.
  void Init();
  // Plain text (already translated).
  void SetTabText(const std::string& text);
  // The highlighted label shows its text disabled (the skin's accent look).
  void SetHighlighted(bool highlighted);
  kit::ui::Label* tabName() const { return tabName_; }

 private:
  kit::ui::Label* tabName_ = nullptr;
};

}  // namespace zrn::ui::SettingComponents
