// A container of controls. The plain Box stacks its children over its whole
// content rectangle; HBox and VBox (and lists) line them up along an axis.
// Floating children sit at their `pos` inside the box. Owns its children.
#pragma once

#include <memory>
#include <vector>

#include "kit/ui/control.h"

namespace kit::ui {

class Box : public Control {
 public:
  enum class Axis { kNone, kHorizontal, kVertical };

  explicit Box(Axis axis = Axis::kNone) : axis_(axis) {}
  ~Box() override;
  std::string kind() const override { return "Box"; }

  void Attach(Window* window, Box* parent) override;
  Control* FindControl(const std::string& name) override;
  Control* HitTest(Point p) override;
  void SetAttribute(const std::string& name, const std::string& value) override;

  // Adds a child at the end or at `index` (clamped); returns it.
  Control* Add(std::unique_ptr<Control> child);
  virtual Control* AddAt(std::unique_ptr<Control> child, size_t index);
  template <class T>
  T* Add(std::unique_ptr<T> child) {
    T* raw = child.get();
    Add(std::unique_ptr<Control>(std::move(child)));
    return raw;
  }
  // Removes and destroys `child`; false when it is not a child.
  virtual bool Remove(Control* child);
  virtual void RemoveAll();
  size_t count() const { return items_.size(); }
  Control* GetItemAt(size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }
  // Index of `child`, or -1.
  [[nodiscard]] int GetItemIndex(const Control* child) const;

  // Handlers for events raised by any descendant.
  void AttachBubbledEvent(EventType type, EventCallback callback);

  const Rect& padding() const { return padding_; }
  void SetPadding(const Rect& padding);
  int childMargin() const { return childMargin_; }
  void SetChildMargin(int margin);
  // Children do not take the mouse themselves.
  void SetMouseChildEnabled(bool on) { mouseChild_ = on; }

  Size EstimateSize(Size available) override;
  void SetPos(const Rect& rect) override;
  void ReapplyTexts() override;

 protected:
  void PaintChildren(Painter& painter, const Rect& dirty) override;
  // Lays the children out in `content`; returns the size they took along
  // the axis (lists use it for scrolling).
  int LayoutChildren(const Rect& content);
  Size ContentSize(Size available) override;
  void PlaceFloat(Control& child, const Rect& content);
  Rect ContentRect() const { return rect_.Deflate(padding_); }

  std::vector<std::unique_ptr<Control>> items_;
  Axis axis_;

 private:
  void PlaceStacked(Control& child, const Rect& content);
  int PlaceLinear(const Rect& content);

  Rect padding_;
  int childMargin_ = 0;
  bool mouseChild_ = true;
  Align childHAlign_ = Align::kStart;
  Align childVAlign_ = Align::kStart;
};

class HBox : public Box {
 public:
  HBox() : Box(Axis::kHorizontal) {}
  std::string kind() const override { return "HBox"; }
};

class VBox : public Box {
 public:
  VBox() : Box(Axis::kVertical) {}
  std::string kind() const override { return "VBox"; }
};

}  // namespace kit::ui
