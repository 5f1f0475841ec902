/*
 * Implements the vertical list box. Items are laid out by LayoutChildren into a view rect shifted
 * up by the scroll position, and SetPos takes the content height and scroll range from that
 * layout. The scroll bar takes width from the view only while there is something to scroll, so
 * SetPos may lay out twice. Direct sets, the wheel, bar clicks, thumb drags and animation frames
 * all move the list through ApplyScroll. SelectItem keeps selected_ in step with the flags of the
 * ListContainerElement children.
 */
#include "kit/ui/list_box.h"

#include <algorithm>

#include "kit/ui/list_container_element.h"
#include "kit/ui/painter.h"
#include "kit/ui/ui_constants.h"
#include "kit/ui/window.h"

namespace kit::ui {

void ListBox::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "vscrollbar") {
    vscrollbar_ = ParseBool(value);
    // Turning the bar on or off changes the width left for the items, so they need a new layout.
    Relayout();
  } else if (name == "scrollbarwidth") {
    scrollBarWidth_ = ParseInt(value, 8);
  } else if (name == "scrollbarcolor") {
    scrollBarColor_ = value;
  } else if (name == "scrollstep") {
    scrollStep_ = ParseInt(value, 30);
  } else {
    Box::SetAttribute(name, value);
  }
}

Control* ListBox::AddAt(std::unique_ptr<Control> child, size_t index) {
  // Items that are ListContainerElement learn their owner, so that activating them selects through
  // this list; other controls are added as they are.
  if (auto* element = dynamic_cast<ListContainerElement*>(child.get())) element->SetOwner(this);
  Control* added = Box::AddAt(std::move(child), index);
  int at = GetItemIndex(added);
  // An item inserted at or before the selected one pushes it down by one, so selected_ still names
  // the same item. Example: selected 2, insert at 1, selected becomes 3.
  if (selected_ >= at && selected_ >= 0 && items_.size() > 1) ++selected_;
  return added;
}

bool ListBox::Remove(Control* child) {
  // The index is taken before removal because the item has no index afterwards.
  int at = GetItemIndex(child);
  if (!Box::Remove(child)) return false;
  // Removing the selected item leaves nothing selected, with no event; removing one above it
  // shifts the index up. Example: selected 3, remove item 1, selected becomes 2.
  if (at == selected_) selected_ = -1;
  else if (at < selected_) --selected_;
  return true;
}

void ListBox::RemoveAll() {
  Box::RemoveAll();
  // With every item gone, neither the selection nor the scroll offset can stand.
  selected_ = -1;
  scrollPos_ = 0;
}

Control* ListBox::HitTest(Point p) {
  // The bar strip takes the hit only while there is a range to scroll.
  if (visible() && ScrollBarRect().Contains(p) && scrollRange_ > 0) return this;
  // Points inside the list but outside the view rect belong to the list itself and are not passed
  // on to items laid out under them.
  if (!ViewRect().Contains(p) && rect_.Contains(p)) return visible() ? this : nullptr;
  return Box::HitTest(p);
}

bool ListBox::SelectItem(int index, bool raiseEvent) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return false;
  int old = selected_;
  // The token lets the event be skipped if the list was destroyed while its items were being
  // updated.
  std::weak_ptr<bool> alive = aliveToken();
  for (size_t i = 0; i < items_.size(); ++i) {
    if (auto* element = dynamic_cast<ListContainerElement*>(items_[i].get())) {
      // Each element's flag is set quietly; only the list raises kSelect, carrying the new index
      // and the old.
      element->Selected(static_cast<int>(i) == index, false);
    }
  }
  selected_ = index;
  // Re-selecting the current item only refreshes the items' flags and raises nothing.
  if (raiseEvent && old != index && !alive.expired()) RaiseEvent(EventType::kSelect, index, old);
  return true;
}

int ListBox::ItemTopOffset(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size())) return 0;
  // Adding scrollPos_ back makes the offset independent of the current scroll. Example: view top
  // 100, scrollPos 40, item top at 160 gives 100.
  return items_[index]->pos().top - ViewRect().top + scrollPos_;
}

Rect ListBox::ViewRect() const {
  Rect view = ContentRect();
  // The bar's width is taken off the right only while there is a range; max keeps the rect from
  // turning inside out when the bar is wider than the content.
  if (vscrollbar_ && scrollRange_ > 0) view.right = std::max(view.left, view.right - scrollBarWidth_);
  return view;
}

Rect ListBox::ScrollBarRect() const {
  if (!vscrollbar_) return {};
  Rect content = ContentRect();
  return {content.right - scrollBarWidth_, content.top, content.right, content.bottom};
}

Rect ListBox::ThumbRect() const {
  Rect bar = ScrollBarRect();
  if (bar.empty() || scrollRange_ <= 0 || contentHeight_ <= 0) return {};
  // The thumb is the visible share of the bar, at least 16 px. Example: bar 200, content 800 gives
  // 50, and its top moves over the other 150 px in proportion to scrollPos_/scrollRange_.
  int length = std::max(16, bar.height() * bar.height() / contentHeight_);
  int top = bar.top + (bar.height() - length) * scrollPos_ / scrollRange_;
  return {bar.left, top, bar.right, top + length};
}

void ListBox::SetPos(const Rect& rect) {
  Control::SetPos(rect);
  Rect content = ContentRect();
  Rect view = content;
  // The first pass lays out across the full content width and returns the height the items need.
  contentHeight_ = LayoutChildren(view.Offset(0, -scrollPos_));
  int range = std::max(0, contentHeight_ - view.height());
  // When the bar should appear or disappear, the view width changes, so the items are laid out
  // again in ViewRect and the range is worked out once more from the new height.
  if (vscrollbar_ && (range > 0) != (scrollRange_ > 0)) {
    scrollRange_ = range;
    view = ViewRect();
    contentHeight_ = LayoutChildren(view.Offset(0, -scrollPos_));
    range = std::max(0, contentHeight_ - view.height());
  }
  scrollRange_ = range;
  // A list that shrank can leave the offset past the end; it is pulled back to the last reachable
  // position and laid out again. Example: range drops to 100 while pos is 250, pos becomes 100.
  if (scrollPos_ > scrollRange_) {
    scrollPos_ = scrollRange_;
    LayoutChildren(ViewRect().Offset(0, -scrollPos_));
  }
}

void ListBox::SetScrollPos(int pos) {
  // Stopping the animation keeps its later frames from moving the list away from this position.
  scrollAnimation_.Stop();
  ApplyScroll(pos, true);
}

void ListBox::ApplyScroll(int pos, bool endOfScroll) {
  pos = std::clamp(pos, 0, scrollRange_);
  bool changed = pos != scrollPos_;
  if (changed) {
    scrollPos_ = pos;
    LayoutChildren(ViewRect().Offset(0, -scrollPos_));
    Invalidate();
    // The new position travels in lParam; a suppressed scroll moves the list silently.
    if (!suppressScrollEvent_) RaiseEvent(EventType::kScrollChange, 0, scrollPos_);
  }
  // Suppression lasts for one whole scroll: animation frames keep it until the frame that reaches
  // the target.
  if (endOfScroll) suppressScrollEvent_ = false;
}

void ListBox::ScrollBy(int delta, bool animate) {
  // Layout is brought up to date first so the range used for clamping is current.
  if (window() != nullptr) window()->EnsureLayout();
  int target = std::clamp(scrollPos_ + delta, 0, scrollRange_);
  scrollAnimation_.Stop();
  // Without animation, or with nothing to move, the position is applied at once and counts as the
  // end of the scroll.
  if (!animate || target == scrollPos_) {
    ApplyScroll(target, true);
    return;
  }
  // Only the frame equal to the target ends the scroll. The lambda captures `this`; the animation
  // is a member, so it goes with the list.
  scrollAnimation_.Start(scrollPos_, target, kScrollAnimationFrames,
                         [this, target](int value) { ApplyScroll(value, value == target); });
}

bool ListBox::OnMouseWheel(int delta) {
  // With no range the wheel is not taken, so false is returned.
  if (scrollRange_ <= 0) return false;
  // A positive delta scrolls toward the top by one step, without animation.
  ScrollBy(delta > 0 ? -scrollStep_ : scrollStep_, false);
  return true;
}

bool ListBox::OnKeyDown(Key key) {
  if (!keyboardEnabled_ || (key != Key::kUp && key != Key::kDown)) return false;
  // Down moves to the next item and Up to the previous, clamped to the ends. With no selection, Up
  // gives -2 and Down 0, both landing on item 0.
  int next = selected_ + (key == Key::kDown ? 1 : -1);
  return SelectItem(std::clamp(next, 0, static_cast<int>(items_.size()) - 1), true);
}

void ListBox::OnMouseDown(Point p) {
  Rect thumb = ThumbRect();
  if (thumb.Contains(p)) {
    // Moves are measured from the press point and the offset at that moment.
    draggingThumb_ = true;
    dragStartY_ = p.y;
    dragStartPos_ = scrollPos_;
  } else if (ScrollBarRect().Contains(p) && scrollRange_ > 0) {
    // A click on the bar above the thumb pages up by one view height; elsewhere on the bar it
    // pages down.
    ScrollBy(p.y < thumb.top ? -ViewRect().height() : ViewRect().height(), false);
  }
}

void ListBox::OnMouseMove(Point p) {
  if (!draggingThumb_) return;
  Rect bar = ScrollBarRect();
  // The thumb travels the bar height less its own; each pixel of travel is scrollRange_/travel
  // pixels of scroll. Example: travel 150, range 600, drag 30 px gives 120.
  int travel = bar.height() - ThumbRect().height();
  // A thumb as long as the bar leaves no travel, and returning avoids a divide by zero.
  if (travel <= 0) return;
  SetScrollPos(dragStartPos_ + (p.y - dragStartY_) * scrollRange_ / travel);
}

void ListBox::OnMouseUp(Point p, bool inside) {
  (void)p, (void)inside;
  draggingThumb_ = false;
}

void ListBox::PaintChildren(Painter& painter, const Rect& dirty) {
  painter.Save();
  // Items are clipped to the view so none draws over the scroll bar strip.
  painter.Clip(ViewRect());
  Box::PaintChildren(painter, dirty);
  painter.Restore();
  Rect thumb = ThumbRect();
  // The thumb is painted after the clip is restored, over the items, and only when its colour
  // resolves; no track is drawn.
  if (auto color = ResolveColor(scrollBarColor_); color && !thumb.empty()) painter.FillRect(thumb, *color);
}

}  // namespace kit::ui
