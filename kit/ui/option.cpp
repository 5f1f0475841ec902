/*
 * Implements the option button and its window-wide groups. An option joins its group in the window
 * it is attached to and leaves it when it moves to another window, changes group or is destroyed.
 * Selecting a grouped option unselects the other selected members, passing on the same raiseEvent.
 * While selected, the option uses its own state images and, when set, one text colour for every
 * enabled state.
 */
#include "kit/ui/option.h"

#include "kit/ui/global_manager.h"
#include "kit/ui/painter.h"
#include "kit/ui/window.h"

namespace kit::ui {

Option::~Option() {
  // Leaving on destruction keeps the window's group from holding a pointer to a destroyed option.
  if (window() != nullptr && !group_.empty()) window()->LeaveOptionGroup(group_, this);
}

void Option::Attach(Window* window, Box* parent) {
  // The old window's group is left before Button::Attach changes window(), since afterwards the
  // old window can no longer be reached.
  if (this->window() != nullptr && this->window() != window && !group_.empty()) {
    this->window()->LeaveOptionGroup(group_, this);
  }
  Button::Attach(window, parent);
  if (window != nullptr && !group_.empty()) window->JoinOptionGroup(group_, this);
}

void Option::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "group") SetGroup(value);
  else if (name == "selected") Selected(ParseBool(value), false);
  else if (name == "selectednormalimage") selectedImages_[0] = value;
  else if (name == "selectedhotimage") selectedImages_[1] = value;
  else if (name == "selectedpushedimage") selectedImages_[2] = value;
  else if (name == "selecteddisabledimage") selectedImages_[3] = value;
  else if (name == "selectedtextcolor") selectedTextColor_ = value;
  else Button::SetAttribute(name, value);
}

void Option::SetGroup(const std::string& group) {
  // The group name is the key in the window, so the old group is left before the name changes; an
  // empty name joins nothing.
  if (window() != nullptr && !group_.empty()) window()->LeaveOptionGroup(group_, this);
  group_ = group;
  if (window() != nullptr && !group_.empty()) window()->JoinOptionGroup(group_, this);
}

void Option::Selected(bool selected, bool raiseEvent) {
  if (selected_ == selected) return;
  selected_ = selected;
  Invalidate();
  if (selected && !group_.empty() && window() != nullptr) {
    // Only selecting clears the rest of the group; unselecting can leave a group with none
    // selected. Each cleared member raises kUnselect when raiseEvent is set.
    for (Option* other : window()->OptionGroup(group_)) {
      if (other != this && other->IsSelected()) other->Selected(false, raiseEvent);
    }
  }
  // The others are cleared first, so their kUnselect events come before this option's kSelect.
  if (raiseEvent) RaiseEvent(selected ? EventType::kSelect : EventType::kUnselect);
}

void Option::Activate() {
  if (!IsEnabledInTree()) return;
  std::weak_ptr<bool> alive = aliveToken();
  // Ungrouped options toggle; a grouped one only selects, so clicking the selected member of a
  // group changes nothing.
  if (group_.empty()) {
    Selected(!selected_, true);
  } else if (!selected_) {
    Selected(true, true);
  }
  // Select handlers may destroy the option; Button::Activate runs only if it is still alive.
  if (!alive.expired()) Button::Activate();
}

void Option::PaintStateImages(Painter& painter) {
  if (!selected_) {
    Button::PaintStateImages(painter);
    return;
  }
  // Same fallback as the list item: the state's selected image, then the selected normal image,
  // then Button's images.
  int index = IsEnabledInTree() ? static_cast<int>(state()) : static_cast<int>(ControlState::kDisabled);
  if (!DrawImage(painter, selectedImages_[index], rect_) && !DrawImage(painter, selectedImages_[0], rect_)) {
    Button::PaintStateImages(painter);
  }
}

void Option::PaintText(Painter& painter) {
  if (!selected_ || selectedTextColor_.empty()) {
    Button::PaintText(painter);
    return;
  }
  // A copy is recoloured so the stored colours still apply when unselected; the disabled colour is
  // left as it was.
  TextContent shown = content();
  shown.SetStateColor(ControlState::kNormal, selectedTextColor_);
  shown.SetStateColor(ControlState::kHot, selectedTextColor_);
  shown.SetStateColor(ControlState::kPushed, selectedTextColor_);
  shown.Paint(painter, *global(), rect_, state(), IsEnabledInTree());
}

}  // namespace kit::ui
