/*
 * Implements a Box that keeps one child visible, tracked by its index in selected_, which is -1
 * when nothing is selected. AddAt and Remove shift that index as children come and go. The child
 * at initialSelection_ is picked only if it is added while nothing is selected. SelectItem hides
 * all other children and raises kTabSelect when the selection changes.
 */
#include "kit/ui/tab_box.h"

namespace kit::ui {

void TabBox::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "fadeswitch") fadeSwitch_ = ParseBool(value);
  else if (name == "selectedid") initialSelection_ = ParseInt(value);
  else Box::SetAttribute(name, value);
}

Control* TabBox::AddAt(std::unique_ptr<Control> child, size_t index) {
  Control* added = Box::AddAt(std::move(child), index);
  int at = GetItemIndex(added);
  // The initial selection is taken from the child that lands at that index while nothing is
  // selected; every other new child starts hidden.
  if (selected_ < 0 && at == initialSelection_) {
    selected_ = at;
  } else {
    // Inserting at or before the selected child moves that child's index up by one.
    if (selected_ >= at) ++selected_;
    added->SetVisible(false);
  }
  return added;
}

bool TabBox::Remove(Control* child) {
  int at = GetItemIndex(child);
  if (!Box::Remove(child)) return false;
  // Removing the selected child leaves nothing selected and shows nothing new.
  if (at == selected_) selected_ = -1;
  else if (at < selected_) --selected_;
  return true;
}

void TabBox::RemoveAll() {
  Box::RemoveAll();
  selected_ = -1;
}

bool TabBox::SelectItem(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return false;
  int old = selected_;
  selected_ = index;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (static_cast<int>(i) != index) items_[i]->SetVisible(false);
  }
  // With fading, the child is hidden first, so the fade starts from invisible; reselecting the
  // current child just shows it.
  if (fadeSwitch_ && old != index) {
    items_[index]->SetVisible(false);
    items_[index]->SetFadeVisible(true);
  } else {
    items_[index]->SetVisible(true);
  }
  // The event carries the new and old index; old may be -1.
  if (old != index) RaiseEvent(EventType::kTabSelect, index, old);
  return true;
}

}  // namespace kit::ui
