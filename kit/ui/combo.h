// A drop-down choice: shows the selected item's text and, when clicked, a
// list of items below itself above the rest of the window. Choosing an item
// raises kSelect (wParam new index, lParam old) from the combo.
#pragma once

#include <memory>

#include "kit/ui/label.h"
#include "kit/ui/list_box.h"
#include "kit/ui/list_container_element.h"

namespace kit::ui {

class Combo : public Label {
 public:
  Combo();
  ~Combo() override;
  std::string kind() const override { return "Combo"; }
  void SetAttribute(const std::string& name, const std::string& value) override;
  void Attach(Window* window, Box* parent) override;
  bool IsInteractive() const override { return true; }
  void ReapplyTexts() override;

  // Items of the drop-down list.
  ListContainerElement* AddItem(std::unique_ptr<ListContainerElement> item);
  size_t count() const { return list_->count(); }
  ListContainerElement* GetItemAt(size_t index) const;
  int GetCurSel() const { return list_->GetCurSel(); }
  bool SelectItem(int index, bool raiseEvent = true);
  ListBox& list() { return *list_; }

  bool IsDropDownOpen() const { return open_; }
  void ShowDropDown();
  void CloseDropDown();
  void Activate() override;

 protected:
  void PaintText(Painter& painter) override;

 private:
  [[nodiscard]] Rect DropRect() const;

  std::unique_ptr<ListBox> list_;
  Size dropSize_{0, 150};
  bool open_ = false;
};

}  // namespace kit::ui
