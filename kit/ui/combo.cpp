/*
 * Implements the drop-down. The combo owns a ListBox that is attached to the same window but has
 * no parent, and shows it as the window's overlay just below itself. A selection made in the list
 * closes the drop-down and is raised again from the combo, so handlers see the combo as sender.
 * SelectItem changes the list's selection and raises at most one event itself.
 */
#include "kit/ui/combo.h"

#include "kit/ui/global_manager.h"
#include "kit/ui/painter.h"
#include "kit/ui/window.h"

namespace kit::ui {

Combo::Combo() : list_(std::make_unique<ListBox>()) {
  list_->SetAttribute("vscrollbar", "true");
  list_->SetAttribute("bkcolor", "#FFFFFFFF");
  // The list has no parent, so its events do not bubble. The combo raises kSelect again with the
  // list's wParam and lParam.
  list_->AttachEvent(EventType::kSelect, [this](const EventArgs& args) {
    CloseDropDown();
    Invalidate();
    RaiseEvent(EventType::kSelect, args.wParam, args.lParam);
    return true;
  });
}

Combo::~Combo() {
  // If the list is still shown as the overlay, the window is told to drop it first.
  if (open_ && window() != nullptr) window()->SetOverlay(nullptr, nullptr, nullptr);
  list_.reset();  // before the window pointer of the list goes stale
}

void Combo::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "dropboxsize") {
    dropSize_ = ParseSize(value);
  } else if (name.rfind("dropbox", 0) == 0 && name.size() > 7) {
    list_->SetAttribute(name.substr(7), value);  // e.g. dropboxbkcolor -> bkcolor
  } else {
    Label::SetAttribute(name, value);
  }
}

void Combo::Attach(Window* window, Box* parent) {
  Label::Attach(window, parent);
  // With no parent, the list is outside the combo's tree, so its visibility and enabled state do
  // not follow the combo's.
  list_->Attach(window, nullptr);
}

void Combo::ReapplyTexts() {
  Label::ReapplyTexts();
  list_->ReapplyTexts();
}

ListContainerElement* Combo::AddItem(std::unique_ptr<ListContainerElement> item) {
  ListContainerElement* added = list_->Add(std::move(item));
  Invalidate();
  return added;
}

ListContainerElement* Combo::GetItemAt(size_t index) const {
  return dynamic_cast<ListContainerElement*>(list_->GetItemAt(index));
}

bool Combo::SelectItem(int index, bool raiseEvent) {
  int old = list_->GetCurSel();
  if (!list_->SelectItem(index, false)) return false;
  Invalidate();
  // One event at most, and only when the index changed: wParam is the new index, lParam the old
  // one.
  if (raiseEvent && old != index) RaiseEvent(EventType::kSelect, index, old);
  return true;
}

Rect Combo::DropRect() const {
  // Example: a rect of (10,20)-(110,44) with the default drop size {0,150} gives
  // (10,44)-(110,194).
  int width = dropSize_.width > 0 ? dropSize_.width : rect_.width();
  return {rect_.left, rect_.bottom, rect_.left + width, rect_.bottom + dropSize_.height};
}

void Combo::ShowDropDown() {
  if (open_ || window() == nullptr) return;
  open_ = true;
  list_->SetPos(DropRect());
  window()->SetOverlay(list_.get(), this, [this] { CloseDropDown(); });
}

void Combo::CloseDropDown() {
  if (!open_) return;
  open_ = false;
  if (window() != nullptr) window()->SetOverlay(nullptr, nullptr, nullptr);
}

void Combo::Activate() {
  if (!IsEnabledInTree()) return;
  // Label::Activate raises kClick, and a handler may destroy the combo, so stop if the token has
  // expired.
  std::weak_ptr<bool> alive = aliveToken();
  Label::Activate();
  if (alive.expired()) return;
  if (open_) {
    CloseDropDown();
  } else {
    ShowDropDown();
  }
}

void Combo::PaintText(Painter& painter) {
  ListContainerElement* item = GetItemAt(static_cast<size_t>(std::max(0, GetCurSel())));
  // Nothing is painted without a selection. A copy of the label's content gets the item's text, so
  // the label's own text stays unchanged.
  if (GetCurSel() < 0 || item == nullptr) return;
  TextContent shown = content();
  shown.SetText(item->DisplayText());
  shown.Paint(painter, *global(), rect_, state(), IsEnabledInTree());
}

}  // namespace kit::ui
