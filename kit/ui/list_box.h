// A vertical list of items with an optional vertical scroll bar, animated
// scrolling, the top offset of every item, a selected item (kSelect with the
// new index in wParam and the old in lParam) and a scroll-changed event that
// a flag can suppress for one scroll. "ListBox" and "VListBox" in the skin.
#pragma once

#include "kit/ui/animation.h"
#include "kit/ui/box.h"

namespace kit::ui {

class ListBox : public Box {
 public:
  ListBox() : Box(Axis::kVertical) {}
  std::string kind() const override { return "VListBox"; }
  void SetAttribute(const std::string& name, const std::string& value) override;
  Control* AddAt(std::unique_ptr<Control> child, size_t index) override;
  bool Remove(Control* child) override;
  void RemoveAll() override;
  Control* HitTest(Point p) override;
  bool WantsFocus() const override { return keyboardEnabled_; }

  // --- selection
  int GetCurSel() const { return selected_; }
  // Selects item `index` (a ListContainerElement); false when out of range.
  bool SelectItem(int index, bool raiseEvent = true);
  void SetKeyboardEnabled(bool on) { keyboardEnabled_ = on; }

  // --- scrolling
  int scrollPos() const { return scrollPos_; }
  int scrollRange() const { return scrollRange_; }
  // Top of item `index` from the top of the content (0 when missing).
  [[nodiscard]] int ItemTopOffset(int index) const;
  void SetScrollPos(int pos);
  // Scrolls by `delta` pixels, animated or at once.
  void ScrollBy(int delta, bool animate);
  // Keeps the next scroll from raising kScrollChange; the flag clears when
  // that scroll ends.
  void SuppressScrollEventOnce() { suppressScrollEvent_ = true; }
  bool scrollAnimating() const { return scrollAnimation_.running(); }

  void SetPos(const Rect& rect) override;
  bool OnMouseWheel(int delta) override;
  bool OnKeyDown(Key key) override;
  void OnMouseDown(Point p) override;
  void OnMouseMove(Point p) override;
  void OnMouseUp(Point p, bool inside) override;

 protected:
  void PaintChildren(Painter& painter, const Rect& dirty) override;

 private:
  void ApplyScroll(int pos, bool endOfScroll);
  [[nodiscard]] Rect ScrollBarRect() const;
  [[nodiscard]] Rect ThumbRect() const;
  [[nodiscard]] Rect ViewRect() const;

  int selected_ = -1;
  bool keyboardEnabled_ = true;
  bool vscrollbar_ = false;
  int scrollBarWidth_ = 8;
  std::string scrollBarColor_ = "#80808080";
  int scrollStep_ = 30;
  int scrollPos_ = 0;
  int scrollRange_ = 0;
  int contentHeight_ = 0;
  bool suppressScrollEvent_ = false;
  Animation scrollAnimation_;
  bool draggingThumb_ = false;
  int dragStartY_ = 0;
  int dragStartPos_ = 0;
};

}  // namespace kit::ui
