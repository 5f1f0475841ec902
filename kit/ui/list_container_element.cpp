/*
 * Implements the list item: a box that also carries its own text, a selected flag with its own
 * state images, and a pointer to the owning ListBox. Activation goes to the owner's SelectItem,
 * which sets every item's flag quietly and raises kSelect once from the list. An item without an
 * owner selects itself and raises the event on itself. The item's size is the larger of its
 * children's and its text's.
 */
#include "kit/ui/list_container_element.h"

#include "kit/ui/global_manager.h"
#include "kit/ui/list_box.h"
#include "kit/ui/window.h"

namespace kit::ui {

void ListContainerElement::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "selected") Selected(ParseBool(value), false);
  else if (name == "selectednormalimage") selectedImages_[0] = value;
  else if (name == "selectedhotimage") selectedImages_[1] = value;
  else if (name == "selectedpushedimage") selectedImages_[2] = value;
  else if (name == "selecteddisabledimage") selectedImages_[3] = value;
  else if (text_.SetAttribute(name, value)) Relayout();
  else Box::SetAttribute(name, value);
  // Every attribute repaints, including those Box handled.
  Invalidate();
}

void ListContainerElement::SetText(const std::string& text) {
  text_.SetText(text);
  Relayout();
  Invalidate();
}

void ListContainerElement::SetTextId(const std::string& id, bool clearText) {
  text_.SetTextId(id, clearText);
  Relayout();
  Invalidate();
}

void ListContainerElement::Selected(bool selected, bool raiseEvent) {
  // Setting the same state does nothing and raises nothing.
  if (selected_ == selected) return;
  selected_ = selected;
  Invalidate();
  if (raiseEvent) RaiseEvent(selected ? EventType::kSelect : EventType::kUnselect);
}

void ListContainerElement::Activate() {
  if (!IsEnabledInTree()) return;
  std::weak_ptr<bool> alive = aliveToken();
  Box::Activate();
  // Box::Activate may run handlers that destroy this item; the token keeps the selection from
  // touching it afterwards.
  if (alive.expired()) return;
  if (owner_ != nullptr) {
    // The index is looked up now because it shifts as other items are added or removed.
    int index = owner_->GetItemIndex(this);
    if (index >= 0) owner_->SelectItem(index, true);
  } else {
    Selected(true, true);
  }
}

Size ListContainerElement::ContentSize(Size available) {
  Size boxes = Box::ContentSize(available);
  if (window() == nullptr) return boxes;
  // Children and text are measured apart and the larger of each dimension taken; without a window
  // there is no measurer, so only the children count.
  Size text = text_.Measure(window()->measurer(), *global(), available.width);
  return {std::max(text.width, boxes.width), std::max(text.height, boxes.height)};
}

void ListContainerElement::PaintStateImages(Painter& painter) {
  if (!selected_) {
    Box::PaintStateImages(painter);
    return;
  }
  // A disabled tree uses the disabled image whatever the state; a missing image falls back to the
  // selected normal one, then to Box's images.
  int index = IsEnabledInTree() ? static_cast<int>(state()) : static_cast<int>(ControlState::kDisabled);
  if (!DrawImage(painter, selectedImages_[index], rect_) && !DrawImage(painter, selectedImages_[0], rect_)) {
    Box::PaintStateImages(painter);
  }
}

void ListContainerElement::PaintText(Painter& painter) {
  text_.Paint(painter, *global(), rect_, state(), IsEnabledInTree());
}

}  // namespace kit::ui
