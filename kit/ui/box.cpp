/*
 * A container control that owns its children and forwards attach, name lookup, hit testing,
 * painting and text reapplication to them. ContentSize measures the room the flow children need:
 * their estimates, margins and gaps, plus padding. When its rect is set, the box places floats at
 * fixed offsets from its corner. It then lays out flow children along an axis with PlaceLinear, or
 * overlays them in the content rect with PlaceStacked. Adding or removing children and changing
 * spacing or alignment each call Relayout.
 */
#include "kit/ui/box.h"

#include <algorithm>

#include "kit/ui/painter.h"
#include "kit/ui/window.h"

namespace kit::ui {
namespace {

Align ParseChildAlign(const std::string& value) {
  // Horizontal and vertical names map to the same three values, so one parser serves both axes;
  // any other value means start.
  if (value == "center" || value == "vcenter") return Align::kCenter;
  if (value == "right" || value == "bottom") return Align::kEnd;
  return Align::kStart;
}

// Offset of a `size` run within `room` by `align`.
int AlignOffset(Align align, int room, int size) {
  // With room 100 and size 30, center gives 35 and end gives 70; a size larger than the room gives
  // a negative offset.
  if (align == Align::kCenter) return (room - size) / 2;
  if (align == Align::kEnd) return room - size;
  return 0;
}

}  // namespace

Box::~Box() {
  // Children go first, while the box is still a Box for their Forget calls.
  items_.clear();
}

void Box::Attach(Window* window, Box* parent) {
  Control::Attach(window, parent);
  // Children are re-attached as well, so every descendant gets the same window and its direct
  // parent.
  for (auto& child : items_) child->Attach(window, this);
}

Control* Box::FindControl(const std::string& name) {
  if (Control* self = Control::FindControl(name)) return self;
  for (auto& child : items_) {
    if (Control* found = child->FindControl(name)) return found;
  }
  return nullptr;
}

Control* Box::HitTest(Point p) {
  if (!visible() || !rect_.Contains(p)) return nullptr;
  // Without mousechild no child is searched, so the box takes every hit inside its rect.
  if (mouseChild_) {
    // Floats paint above the flow, and later children above earlier ones.
    for (bool floats : {true, false}) {
      for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if ((*it)->isFloat() != floats) continue;
        if (Control* hit = (*it)->HitTest(p)) return hit;
      }
    }
  }
  // Returning null lets a parent's search go on to the children painted below.
  return mouseEnabled() ? this : nullptr;
}

void Box::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "padding" || name == "inset") {
    SetPadding(ParseRect(value));
  } else if (name == "childmargin") {
    SetChildMargin(ParseInt(value));
  } else if (name == "mousechild") {
    mouseChild_ = ParseBool(value);
  } else if (name == "childhalign") {
    childHAlign_ = ParseChildAlign(value);
    Relayout();
  } else if (name == "childvalign") {
    childVAlign_ = ParseChildAlign(value);
    Relayout();
  } else {
    Control::SetAttribute(name, value);
  }
}

Control* Box::Add(std::unique_ptr<Control> child) { return AddAt(std::move(child), items_.size()); }

Control* Box::AddAt(std::unique_ptr<Control> child, size_t index) {
  Control* raw = child.get();
  index = std::min(index, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
  // The child is attached before the relayout so it knows its window and parent when it is
  // measured.
  raw->Attach(window(), this);
  Relayout();
  return raw;
}

bool Box::Remove(Control* child) {
  auto found = std::find_if(items_.begin(), items_.end(), [child](const auto& c) { return c.get() == child; });
  if (found == items_.end()) return false;
  // The box is invalidated before the child goes, so the area the child covered gets repainted.
  Invalidate();
  // The child leaves items_ before it is destroyed, so nothing it triggers while dying finds it in
  // the list.
  std::unique_ptr<Control> removed = std::move(*found);
  items_.erase(found);
  removed.reset();
  Relayout();
  return true;
}

void Box::RemoveAll() {
  Invalidate();
  // Same order as in Remove: the list is emptied first, then the children are destroyed.
  std::vector<std::unique_ptr<Control>> removed = std::move(items_);
  items_.clear();
  removed.clear();
  Relayout();
}

int Box::GetItemIndex(const Control* child) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

void Box::AttachBubbledEvent(EventType type, EventCallback callback) {
  bubbledHandlers_[type].push_back(std::move(callback));
}

void Box::SetPadding(const Rect& padding) {
  padding_ = padding;
  Relayout();
}

void Box::SetChildMargin(int margin) {
  childMargin_ = margin;
  Relayout();
}

Size Box::EstimateSize(Size available) { return Control::EstimateSize(available); }

Size Box::ContentSize(Size available) {
  Size content{padding_.left + padding_.right, padding_.top + padding_.bottom};
  // Children are measured against the available size minus padding, never below zero.
  Size inner{std::max(0, available.width - content.width), std::max(0, available.height - content.height)};
  int along = 0;
  int across = 0;
  int shown = 0;
  for (auto& child : items_) {
    if (!child->visible() || child->isFloat()) continue;
    Size size = child->EstimateSize(inner);
    const Rect& m = child->margin();
    // Negative estimates, which are the auto and stretch codes, count as zero here.
    int w = std::max(0, size.width) + m.left + m.right;
    int h = std::max(0, size.height) + m.top + m.bottom;
    if (axis_ == Axis::kHorizontal) {
      along += w;
      across = std::max(across, h);
    } else if (axis_ == Axis::kVertical) {
      along += h;
      across = std::max(across, w);
    } else {
      along = std::max(along, w);
      across = std::max(across, h);
    }
    ++shown;
  }
  // For a horizontal box with three children 20, 30 and 10 wide and childmargin 5, along is 60
  // plus two gaps, which is 70.
  if (axis_ != Axis::kNone && shown > 1) along += childMargin_ * (shown - 1);
  // A vertical run's length is its height, so the two sums swap places.
  if (axis_ == Axis::kVertical) return {content.width + across, content.height + along};
  return {content.width + along, content.height + across};
}

void Box::SetPos(const Rect& rect) {
  Control::SetPos(rect);
  LayoutChildren(ContentRect());
}

int Box::LayoutChildren(const Rect& content) {
  for (auto& child : items_) {
    // Floats are placed first, whatever the axis, and take no room from the flow.
    if (child->visible() && child->isFloat()) PlaceFloat(*child, content);
  }
  if (axis_ != Axis::kNone) return PlaceLinear(content);
  for (auto& child : items_) {
    if (child->visible() && !child->isFloat()) PlaceStacked(*child, content);
  }
  return axis_ == Axis::kVertical ? content.height() : content.width();
}

void Box::PlaceFloat(Control& child, const Rect& content) {
  const Rect& p = child.floatPos();
  Size size = child.EstimateSize({content.width(), content.height()});
  // An auto or stretch estimate takes its size from the float's position rect instead.
  int w = size.width >= 0 ? size.width : p.right - p.left;
  int h = size.height >= 0 ? size.height : p.bottom - p.top;
  // Offsets count from the box's outer corner, so padding does not move floats.
  int left = rect_.left + p.left;
  int top = rect_.top + p.top;
  child.SetPos({left, top, left + std::max(0, w), top + std::max(0, h)});
}

void Box::PlaceStacked(Control& child, const Rect& content) {
  Rect room = content.Deflate(child.margin());
  Size size = child.EstimateSize({room.width(), room.height()});
  // Auto or stretch fills the room left after margins; a fixed size is cut down to fit.
  int w = size.width < 0 ? room.width() : std::min(size.width, room.width());
  int h = size.height < 0 ? room.height() : std::min(size.height, room.height());
  int left = room.left + AlignOffset(child.halign(), room.width(), w);
  int top = room.top + AlignOffset(child.valign(), room.height(), h);
  child.SetPos({left, top, left + w, top + h});
}

int Box::PlaceLinear(const Rect& content) {
  bool horizontal = axis_ == Axis::kHorizontal;
  int room = horizontal ? content.width() : content.height();
  int cross = horizontal ? content.height() : content.width();
  struct Entry {
    Control* control;
    Size size;
  };
  std::vector<Entry> entries;
  int fixedTotal = 0;
  int stretchCount = 0;
  for (auto& child : items_) {
    if (!child->visible() || child->isFloat()) continue;
    Size size = child->EstimateSize({content.width(), content.height()});
    const Rect& m = child->margin();
    int along = horizontal ? size.width : size.height;
    if (along == kSizeStretch) {
      ++stretchCount;
    } else {
      fixedTotal += std::max(0, along);
    }
    // The margins of every child, stretched children included, count as fixed length.
    fixedTotal += horizontal ? m.left + m.right : m.top + m.bottom;
    entries.push_back({child.get(), size});
  }
  if (entries.size() > 1) fixedTotal += childMargin_ * static_cast<int>(entries.size() - 1);
  int free = std::max(0, room - fixedTotal);
  // With room 101, fixed 41 and two stretch children, free is 60, giving 30 each with remainder 0.
  // Room 102 gives free 61, 30 each and 1 left over.
  int stretchEach = stretchCount > 0 ? free / stretchCount : 0;
  int stretchRest = stretchCount > 0 ? free - stretchEach * stretchCount : 0;
  Align runAlign = horizontal ? childHAlign_ : childVAlign_;
  int cursor = (horizontal ? content.left : content.top) +
               (stretchCount == 0 ? std::max(0, AlignOffset(runAlign, room, fixedTotal)) : 0);
  int start = cursor;
  for (size_t i = 0; i < entries.size(); ++i) {
    Control& child = *entries[i].control;
    const Rect& m = child.margin();
    int along = horizontal ? entries[i].size.width : entries[i].size.height;
    if (along == kSizeStretch) {
      // The count reaches zero at the last stretched child, which also takes the remainder.
      along = stretchEach + (--stretchCount == 0 ? stretchRest : 0);
    }
    int across = horizontal ? entries[i].size.height : entries[i].size.width;
    int crossRoom = cross - (horizontal ? m.top + m.bottom : m.left + m.right);
    // A negative cross size, meaning auto or stretch, fills the cross room.
    if (across < 0) across = crossRoom;
    across = std::min(across, std::max(0, crossRoom));
    // A child's own alignment wins unless it is start, in which case the box's childvalign or
    // childhalign applies. So a child cannot pick start against a box's center alignment.
    Align crossAlign = horizontal ? (child.valign() != Align::kStart ? child.valign() : childVAlign_)
                                  : (child.halign() != Align::kStart ? child.halign() : childHAlign_);
    int crossAt = AlignOffset(crossAlign, crossRoom, across);
    if (horizontal) {
      int left = cursor + m.left;
      int top = content.top + m.top + crossAt;
      child.SetPos({left, top, left + along, top + across});
      cursor = left + along + m.right;
    } else {
      int top = cursor + m.top;
      int left = content.left + m.left + crossAt;
      child.SetPos({left, top, left + across, top + along});
      cursor = top + along + m.bottom;
    }
    if (i + 1 < entries.size()) cursor += childMargin_;
  }
  // The length runs from the aligned start to the last child's far margin.
  return cursor - start;
}

void Box::PaintChildren(Painter& painter, const Rect& dirty) {
  // Flow children paint first and floats last, so floats end up on top, the reverse of HitTest's
  // search order.
  for (bool floats : {false, true}) {
    for (auto& child : items_) {
      if (child->isFloat() == floats) child->Paint(painter, dirty);
    }
  }
}

void Box::ReapplyTexts() {
  Control::ReapplyTexts();
  for (auto& child : items_) child->ReapplyTexts();
}

}  // namespace kit::ui
