// A selectable item of a list box or combo: a box of controls that may also
// show a text of its own. Clicking it selects it in its list.
#pragma once

#include <array>

#include "kit/ui/box.h"
#include "kit/ui/text_content.h"

namespace kit::ui {

class ListBox;

class ListContainerElement : public Box {
 public:
  ListContainerElement() : Box(Axis::kNone) {}
  std::string kind() const override { return "ListContainerElement"; }
  void SetAttribute(const std::string& name, const std::string& value) override;
  bool IsInteractive() const override { return true; }

  const std::string& text() const { return text_.text(); }
  void SetText(const std::string& text);
  void SetTextId(const std::string& id, bool clearText = false);
  [[nodiscard]] std::string DisplayText() const { return text_.Display(global()); }

  bool IsSelected() const { return selected_; }
  // Marks the item; the owning list keeps its own selection in step through
  // ListBox::SelectItem.
  void Selected(bool selected, bool raiseEvent);
  // The list this item belongs to (set by the list), or null.
  ListBox* owner() const { return owner_; }
  void SetOwner(ListBox* owner) { owner_ = owner; }
  void Activate() override;

 protected:
  Size ContentSize(Size available) override;
  void PaintStateImages(Painter& painter) override;
  void PaintText(Painter& painter) override;

 private:
  TextContent text_;
  bool selected_ = false;
  std::array<std::string, kControlStateCount> selectedImages_;
  ListBox* owner_ = nullptr;
};

}  // namespace kit::ui
