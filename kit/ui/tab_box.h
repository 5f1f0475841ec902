// A box that shows one of its children at a time, optionally fading the
// newly selected one in (`fadeswitch`).
#pragma once

#include "kit/ui/box.h"

namespace kit::ui {

class TabBox : public Box {
 public:
  TabBox() : Box(Axis::kNone) {}
  std::string kind() const override { return "TabBox"; }
  void SetAttribute(const std::string& name, const std::string& value) override;
  Control* AddAt(std::unique_ptr<Control> child, size_t index) override;
  bool Remove(Control* child) override;
  void RemoveAll() override;

  int GetCurSel() const { return selected_; }
  // Shows child `index` and hides the others; false when out of range.
  bool SelectItem(int index);

 private:
  int selected_ = -1;
  int initialSelection_ = 0;
  bool fadeSwitch_ = false;
};

}  // namespace kit::ui
